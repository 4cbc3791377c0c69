#pragma once
// The HTTPS client's view of the system's trusted certificates (`ElWinCertStorage1`): read once,
// never written. A PEM file can stand in for the system's store.

#include <cstddef>
#include <memory>
#include <string>

// OpenSSL's types, named as OpenSSL names them; declared here so that including this header does
// not pull OpenSSL in.
typedef struct x509_st X509;
typedef struct x509_store_st X509_STORE;

namespace gate {

class TElWinCertStorage {
 public:
  // The system's store: the first of the usual bundle files that exists. A system without one
  // gives an empty storage, which trusts nothing.
  TElWinCertStorage();
  // The certificates of a PEM file (the system's store when `pemFile` is empty). Raises
  // gate::Exception when the file cannot be opened. Certificates that cannot be read are skipped.
  explicit TElWinCertStorage(const std::string& pemFile);
  ~TElWinCertStorage();
  TElWinCertStorage(const TElWinCertStorage&) = delete;
  TElWinCertStorage& operator=(const TElWinCertStorage&) = delete;

  bool ReadOnly() const { return true; }
  std::size_t Count() const;
  // Raises std::out_of_range past the last.
  X509* Certificates(std::size_t index) const;

  // Every certificate of the storage, for chain building. Only self-signed ones anchor a chain;
  // an issuer is taken for a certificate only when its subject is the certificate's issuer name
  // and, where both carry them, its subject key identifier is the authority key identifier.
  X509_STORE* TrustStore() const;

 private:
  struct Held;

  void LoadPemFile(const std::string& path);

  std::unique_ptr<Held> held_;
};

}  // namespace gate
