#include "tests/support/certificate_factory.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <utility>

#include "tests/support/openssl_errors.h"

namespace testgw {
namespace {

constexpr long kSecondsPerDay = 24L * 60L * 60L;
constexpr int kCertificateVersion3 = 2;  // X.509 counts versions from zero
constexpr int kSerialBits = 63;
constexpr const char* kCurve = "P-256";
constexpr const char* kOrganisation = "UPO test PKI";

[[noreturn]] void Fail(const std::string& what) { FailWithOpenSslErrors("test certificate: " + what); }

void Check(int result, const char* what) {
  if (result <= 0) Fail(what);
}

EvpPkeyPtr NewKey() {
  EvpPkeyPtr key(EVP_EC_gen(kCurve));
  if (!key) Fail("EC key generation");
  return key;
}

void AddExtension(X509* cert, X509V3_CTX* context, int nid, const std::string& value) {
  X509ExtensionPtr extension(X509V3_EXT_nconf_nid(nullptr, context, nid, value.c_str()));
  if (!extension) Fail(std::string("extension ") + OBJ_nid2sn(nid));
  Check(X509_add_ext(cert, extension.get(), -1), "add extension");
}

void SetRandomSerial(X509* cert) {
  BignumPtr serial(BN_new());
  if (!serial) Fail("BN_new");
  Check(BN_rand(serial.get(), kSerialBits, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY), "serial");
  if (BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) == nullptr) Fail("serial");
}

void AddNameEntry(X509_NAME* name, const char* field, const std::string& value) {
  Check(X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0),
        field);
}

}  // namespace

WantedCertificate WantedAuthority(std::string commonName, Validity validity) {
  WantedCertificate wanted;
  wanted.commonName = std::move(commonName);
  wanted.ca = true;
  wanted.validity = validity;
  return wanted;
}

WantedCertificate WantedServer(std::string commonName, std::string subjectAltName, Validity validity) {
  WantedCertificate wanted;
  wanted.commonName = std::move(commonName);
  wanted.subjectAltName = std::move(subjectAltName);
  wanted.validity = validity;
  return wanted;
}

IssuedCertificate Issue(const WantedCertificate& wanted, const IssuedCertificate* issuer) {
  IssuedCertificate issued{base::ossl::X509Ptr(X509_new()), NewKey()};
  X509* cert = issued.get();
  if (cert == nullptr) Fail("X509_new");
  Check(X509_set_version(cert, kCertificateVersion3), "version");
  SetRandomSerial(cert);
  if (X509_gmtime_adj(X509_getm_notBefore(cert), wanted.validity.notBeforeDays * kSecondsPerDay) == nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(cert), wanted.validity.notAfterDays * kSecondsPerDay) == nullptr) {
    Fail("validity");
  }
  X509_NAME* subject = X509_get_subject_name(cert);
  AddNameEntry(subject, "O", kOrganisation);
  AddNameEntry(subject, "CN", wanted.commonName);
  X509* signer = issuer != nullptr ? issuer->get() : cert;
  Check(X509_set_issuer_name(cert, X509_get_subject_name(signer)), "issuer");
  Check(X509_set_pubkey(cert, issued.key.get()), "public key");

  X509V3_CTX context;
  X509V3_set_ctx(&context, signer, cert, nullptr, nullptr, 0);
  if (wanted.ca) {
    AddExtension(cert, &context, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, &context, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert, &context, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, &context, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert, &context, NID_ext_key_usage, "serverAuth");
  }
  if (!wanted.subjectAltName.empty())
    AddExtension(cert, &context, NID_subject_alt_name, wanted.subjectAltName);
  // The subject key id must exist before a self-signed certificate can name itself as authority.
  AddExtension(cert, &context, NID_subject_key_identifier, "hash");
  AddExtension(cert, &context, NID_authority_key_identifier, "keyid:always");

  EVP_PKEY* signingKey = issuer != nullptr ? issuer->key.get() : issued.key.get();
  if (X509_sign(cert, signingKey, EVP_sha256()) <= 0) Fail("sign");
  return issued;
}

std::string Pem(const std::vector<const X509*>& certificates) {
  base::ossl::BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio) Fail("BIO_new");
  for (const X509* cert : certificates) Check(PEM_write_bio_X509(bio.get(), cert), "PEM write");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace testgw
