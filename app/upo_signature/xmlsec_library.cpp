#include "app/upo_signature/xmlsec_library.h"

#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/xmlsec.h>

#include "app/upo_signature/signature_texts.h"
#include "gateway/base/errors.h"

namespace app::xmlsec {
namespace {

thread_local std::string lastComplaint;

// Keeps the complaint for the verdict instead of printing it: standard error belongs to the tool.
void KeepComplaint(const char*, int, const char* func, const char*, const char* subject, int,
                   const char* message) {
  lastComplaint.clear();
  if (message != nullptr && *message != '\0') {
    lastComplaint = message;
  } else if (subject != nullptr) {
    lastComplaint = subject;
  } else if (func != nullptr) {
    lastComplaint = func;
  }
}

class Library {
 public:
  Library() {
    if (xmlSecInit() < 0) throw gate::Exception(signature_texts::kLibraryDidNotStart);
    if (xmlSecCheckVersion() != 1 || xmlSecOpenSSLAppInit(nullptr) < 0) {
      xmlSecShutdown();
      throw gate::Exception(signature_texts::kLibraryDidNotStart);
    }
    if (xmlSecOpenSSLInit() < 0) {
      xmlSecOpenSSLAppShutdown();
      xmlSecShutdown();
      throw gate::Exception(signature_texts::kLibraryDidNotStart);
    }
    // Set once everything has started, so that no step of the start puts the printing one back.
    xmlSecErrorsSetCallback(&KeepComplaint);
  }
  ~Library() {
    xmlSecOpenSSLShutdown();
    xmlSecOpenSSLAppShutdown();
    xmlSecShutdown();
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

}  // namespace

void EnsureStarted() {
  // A start that raised is tried again on the next use.
  static Library library;
}

std::string LastComplaint() { return lastComplaint; }

void ForgetComplaints() { lastComplaint.clear(); }

KeyPtr KeyFrom(EVP_PKEY* certificateKey) {
  EVP_PKEY* copy = xmlSecOpenSSLEvpKeyDup(certificateKey);
  if (copy == nullptr) throw gate::Exception(signature_texts::kKeyNotUsable);
  KeyDataPtr data(xmlSecOpenSSLEvpKeyAdopt(copy));
  if (!data) {
    EVP_PKEY_free(copy);
    throw gate::Exception(signature_texts::kKeyNotUsable);
  }
  KeyPtr key(xmlSecKeyCreate());
  if (!key || xmlSecKeySetValue(key.get(), data.get()) < 0)
    throw gate::Exception(signature_texts::kKeyNotUsable);
  data.release();  // the key holds it now
  return key;
}

}  // namespace app::xmlsec
