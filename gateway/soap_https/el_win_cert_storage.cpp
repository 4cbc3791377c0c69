/*
 * Reads certificates from a PEM file once, at construction, and holds them in two forms: a list
 * for counting and indexing, and an OpenSSL store for chain building. The constructors choose the
 * file and LoadPemFile fills both forms together. The accessors hand out pointers that the storage
 * still owns, so they must not be used after it is gone.
 */
#include "gateway/soap_https/el_win_cert_storage.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "foundation/openssl_ptr.h"
#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"
#include "gateway/soap_https/https_errors.h"

namespace gate {

namespace {

// Where Debian-like systems keep the bundle of trusted roots; OpenSSL's own default comes after.
constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

// The error_code overload makes a path that cannot be examined count as absent instead of
// throwing. An empty result means no bundle was found.
std::string SystemBundlePath() {
  std::error_code error;
  for (std::string candidate : {std::string(kSystemBundle), std::string(X509_get_default_cert_file())}) {
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

}  // namespace

struct TElWinCertStorage::Held {
  std::vector<base::ossl::X509Ptr> read;  // in file order
  base::ossl::X509StorePtr store{X509_STORE_new()};
};

TElWinCertStorage::TElWinCertStorage() : TElWinCertStorage(std::string()) {}

TElWinCertStorage::TElWinCertStorage(const std::string& pemFile) : held_(std::make_unique<Held>()) {
  // Checked before any loading, since LoadPemFile adds to the store without testing it.
  if (!held_->store) throw std::bad_alloc();
  if (pemFile.empty()) {
    if (std::string system = SystemBundlePath(); !system.empty()) LoadPemFile(system);
  } else {
    LoadPemFile(pemFile);
  }
}

void TElWinCertStorage::LoadPemFile(const std::string& path) {
  base::ossl::BioPtr file(BIO_new_file(path.c_str(), "r"));
  if (!file) {
    // OpenSSL's error queue belongs to the thread; an entry left behind could be blamed on a
    // later, unrelated TLS call.
    ERR_clear_error();
    throw Exception(FormatMessage(https::kFormatCannotOpenTrustFile, {path}));
  }
  // Block by block, so that one unreadable certificate costs only itself.
  while (true) {
    char* rawName = nullptr;
    char* rawHeader = nullptr;
    unsigned char* rawData = nullptr;
    long length = 0;
    // Remembered so that a failed read that makes no progress ends the loop instead of repeating
    // forever.
    long before = BIO_tell(file.get());
    int ok = PEM_read_bio(file.get(), &rawName, &rawHeader, &rawData, &length);
    // Ownership is taken before any check, so each `break` and `continue` below frees the buffers.
    base::ossl::OpenSslMemoryPtr<char> name(rawName), header(rawHeader);
    base::ossl::OpenSslMemoryPtr<unsigned char> data(rawData);
    if (ok != 1) {
      unsigned long error = ERR_peek_last_error();
      ERR_clear_error();
      // Finding no further start line is the normal end of the file.
      if (ERR_GET_LIB(error) == ERR_LIB_PEM && ERR_GET_REASON(error) == PEM_R_NO_START_LINE) break;
      // A damaged block: PEM_read_bio has moved past it.
      if (BIO_eof(file.get()) || BIO_tell(file.get()) == before) break;
      continue;
    }
    // The d2i functions advance the pointer they are given, so they get a copy and `data` keeps
    // the address to free.
    const unsigned char* cursor = data.get();
    base::ossl::X509Ptr certificate;
    if (std::strcmp(name.get(), PEM_STRING_X509) == 0 || std::strcmp(name.get(), PEM_STRING_X509_OLD) == 0) {
      certificate.reset(d2i_X509(nullptr, &cursor, length));
    } else if (std::strcmp(name.get(), PEM_STRING_X509_TRUSTED) == 0) {
      // This block type may carry trust settings after the certificate, which the plain reader
      // would not take in.
      certificate.reset(d2i_X509_AUX(nullptr, &cursor, length));
    } else {
      // Other blocks, such as private keys, are passed over.
      continue;
    }
    if (!certificate) {
      ERR_clear_error();
      continue;
    }
    // The store takes its own reference, so the list can keep this one. A certificate that appears
    // twice in the file is also listed and counted twice.
    X509_STORE_add_cert(held_->store.get(), certificate.get());
    ERR_clear_error();
    held_->read.push_back(std::move(certificate));
  }
}

TElWinCertStorage::~TElWinCertStorage() = default;

std::size_t TElWinCertStorage::Count() const { return held_->read.size(); }

X509* TElWinCertStorage::Certificates(std::size_t index) const { return held_->read.at(index).get(); }

X509_STORE* TElWinCertStorage::TrustStore() const { return held_->store.get(); }

}  // namespace gate
