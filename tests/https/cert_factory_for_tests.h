#pragma once
// Small certificates made in memory, for the tests of chain building and the certificate decision.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace httpstest {

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};
struct CertDeleter {
  void operator()(X509* cert) const noexcept { X509_free(cert); }
};

struct Issued {
  std::shared_ptr<EVP_PKEY> key;
  std::shared_ptr<X509> cert;
  X509* get() const { return cert.get(); }
};

struct CertSpec {
  std::string commonName;
  bool ca = false;
  std::string subjectAltName;  // e.g. "DNS:gw.example,IP:127.0.0.1"; empty: none
  long validFromDays = -1;
  long validToDays = 30;
  bool keyIdentifiers = true;
};

inline CertSpec CaSpec(std::string commonName, long validFromDays = -1, long validToDays = 30) {
  CertSpec wanted;
  wanted.commonName = std::move(commonName);
  wanted.ca = true;
  wanted.validFromDays = validFromDays;
  wanted.validToDays = validToDays;
  return wanted;
}

inline CertSpec ServerSpec(std::string commonName, std::string subjectAltName, long validFromDays = -1,
                           long validToDays = 30) {
  CertSpec wanted;
  wanted.commonName = std::move(commonName);
  wanted.subjectAltName = std::move(subjectAltName);
  wanted.validFromDays = validFromDays;
  wanted.validToDays = validToDays;
  return wanted;
}

inline void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

inline void AddExtension(X509* cert, X509V3_CTX* context, int nid, const std::string& value) {
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, context, nid, value.c_str());
  Check(extension != nullptr, "extension");
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// Self-signed when `issuer` is null.
inline Issued MakeCertificate(const CertSpec& wanted, const Issued* issuer = nullptr) {
  static long serial = 1000;
  Issued out;
  out.key.reset(EVP_EC_gen("P-256"), KeyDeleter());
  Check(out.key != nullptr, "key");
  out.cert.reset(X509_new(), CertDeleter());
  X509* cert = out.cert.get();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), ++serial);
  X509_gmtime_adj(X509_getm_notBefore(cert), wanted.validFromDays * 86400);
  X509_gmtime_adj(X509_getm_notAfter(cert), wanted.validToDays * 86400);
  X509_set_pubkey(cert, out.key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Test"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(wanted.commonName.c_str()), -1, -1, 0);
  X509* issuerCert = issuer ? issuer->get() : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));

  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuerCert, cert, nullptr, nullptr, 0);
  AddExtension(cert, &context, NID_basic_constraints, wanted.ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
  AddExtension(cert, &context, NID_key_usage,
               wanted.ca ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature,keyEncipherment");
  if (wanted.keyIdentifiers) {
    AddExtension(cert, &context, NID_subject_key_identifier, "hash");
    AddExtension(cert, &context, NID_authority_key_identifier, "keyid:always");
  }
  if (!wanted.ca) AddExtension(cert, &context, NID_ext_key_usage, "serverAuth");
  if (!wanted.subjectAltName.empty())
    AddExtension(cert, &context, NID_subject_alt_name, wanted.subjectAltName);
  Check(X509_sign(cert, issuer ? issuer->key.get() : out.key.get(), EVP_sha256()) > 0, "sign");
  return out;
}

inline std::string Pem(const std::vector<const Issued*>& certificates) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  for (const Issued* issued : certificates) PEM_write_bio_X509(bio.get(), issued->get());
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace httpstest
