#include "app/upo_signature/xmlsec_library.h"

#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/xmlsec.h>

#include "app/upo_signature/signature_texts.h"
#include "foundation/ascii.h"
#include "foundation/exception.h"
#include "foundation/openssl_ptr.h"

namespace app::xmlsec {
namespace {

constexpr std::string_view kBlank = " \t\r\n";

std::mutex complaintsHeld;
std::string firstComplaint;  // under complaintsHeld

// The text xmlsec's table gives a reason code ("invalid URI type"); empty when it has none.
std::string ReasonText(int reason) {
  for (xmlSecSize position = 0; xmlSecErrorsGetMsg(position) != nullptr; ++position) {
    if (xmlSecErrorsGetCode(position) == reason) return xmlSecErrorsGetMsg(position);
  }
  return {};
}

// Keeps the first complaint (the cause; those after it only say which caller failed) for the
// verdict, instead of printing it: standard error belongs to the tool.
void KeepComplaint(const char*, int, const char* func, const char*, const char*, int reason,
                   const char* message) {
  if (!firstComplaint.empty()) return;
  const std::string reasonText = ReasonText(reason);
  const std::string detail(base::ascii::Trim(message != nullptr ? message : "", kBlank));
  if (reasonText.empty()) {
    firstComplaint = detail.empty() && func != nullptr ? std::string(func) : detail;
  } else {
    firstComplaint = detail.empty() ? reasonText : reasonText + " (" + detail + ")";
  }
}

class Library {
 public:
  Library() {
    if (xmlSecInit() < 0) throw base::Exception(signature_texts::kLibraryDidNotStart);
    if (xmlSecCheckVersion() != 1 || xmlSecOpenSSLAppInit(nullptr) < 0) {
      xmlSecShutdown();
      throw base::Exception(signature_texts::kLibraryDidNotStart);
    }
    if (xmlSecOpenSSLInit() < 0) {
      xmlSecOpenSSLAppShutdown();
      xmlSecShutdown();
      throw base::Exception(signature_texts::kLibraryDidNotStart);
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

std::unique_lock<std::mutex> HoldComplaints() { return std::unique_lock(complaintsHeld); }

std::string FirstComplaint() { return firstComplaint; }

void ForgetComplaints() { firstComplaint.clear(); }

KeyPtr KeyFrom(EVP_PKEY* certificateKey) {
  base::ossl::EvpPkeyPtr copy(xmlSecOpenSSLEvpKeyDup(certificateKey));
  if (!copy) throw base::Exception(signature_texts::kKeyNotUsable);
  KeyDataPtr data(xmlSecOpenSSLEvpKeyAdopt(copy.get()));
  if (!data) throw base::Exception(signature_texts::kKeyNotUsable);
  copy.release();  // the key data holds it now
  KeyPtr key(xmlSecKeyCreate());
  if (!key || xmlSecKeySetValue(key.get(), data.get()) < 0)
    throw base::Exception(signature_texts::kKeyNotUsable);
  data.release();  // the key holds it now
  return key;
}

}  // namespace app::xmlsec
