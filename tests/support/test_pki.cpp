#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/openssl_handles.h"
#include "tests/support/server_identity.h"
#include "tests/support/test_gateway.h"

namespace testgw {
namespace {

constexpr long kSecondsPerDay = 24L * 60L * 60L;
constexpr int kCaValidDays = 3650;
constexpr int kLeafValidDays = 365;
constexpr int kBackdateDays = 1;  // tolerate a client clock slightly behind ours
constexpr int kExpiredStartDaysAgo = 30;
constexpr int kExpiredEndDaysAgo = 1;
constexpr int kSerialBits = 63;
constexpr const char* kCurve = "P-256";
constexpr const char* kOrganisation = "UPO test PKI";
constexpr const char* kTempFolderPattern = "upo-testpki-XXXXXX";

[[noreturn]] void Fail(const std::string& what) { FailWithOpenSslErrors("test PKI: " + what); }

void Check(int result, const char* what) {
  if (result <= 0) Fail(what);
}

EvpPkeyPtr NewKey() {
  EvpPkeyPtr key(EVP_EC_gen(kCurve));
  if (!key) Fail("EC key generation");
  return key;
}

struct Validity {
  long notBeforeDays;  // relative to now
  long notAfterDays;
};

struct CertSpec {
  std::string commonName;
  bool ca = false;
  std::string subjectAltName;  // leafs only
  Validity validity;
};

void AddExtension(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
  X509ExtensionPtr ext(X509V3_EXT_nconf_nid(nullptr, ctx, nid, value));
  if (!ext) Fail(std::string("extension ") + OBJ_nid2sn(nid));
  Check(X509_add_ext(cert, ext.get(), -1), "add extension");
}

// issuer == nullptr: self-signed with `key`.
X509Ptr MakeCert(const CertSpec& wanted, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
  X509Ptr cert(X509_new());
  if (!cert) Fail("X509_new");
  Check(X509_set_version(cert.get(), 2), "version");

  BignumPtr serial(BN_new());
  if (!serial) Fail("BN_new");
  Check(BN_rand(serial.get(), kSerialBits, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY), "serial");
  if (BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) == nullptr) Fail("serial");

  if (X509_gmtime_adj(X509_getm_notBefore(cert.get()), wanted.validity.notBeforeDays * kSecondsPerDay) ==
          nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(cert.get()), wanted.validity.notAfterDays * kSecondsPerDay) ==
          nullptr) {
    Fail("validity");
  }

  X509_NAME* name = X509_get_subject_name(cert.get());
  Check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(kOrganisation), -1, -1, 0),
        "subject O");
  Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(wanted.commonName.c_str()), -1, -1,
                                   0),
        "subject CN");
  X509* signer = issuer != nullptr ? issuer : cert.get();
  Check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)), "issuer");
  Check(X509_set_pubkey(cert.get(), key), "public key");

  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, signer, cert.get(), nullptr, nullptr, 0);
  if (wanted.ca) {
    AddExtension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), &ctx, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert.get(), &ctx, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), &ctx, NID_subject_alt_name, wanted.subjectAltName.c_str());
  }
  // The subject key id must exist before a self-signed certificate can name itself as authority.
  AddExtension(cert.get(), &ctx, NID_subject_key_identifier, "hash");
  AddExtension(cert.get(), &ctx, NID_authority_key_identifier, "keyid:always");

  if (X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) <= 0) Fail("sign");
  return cert;
}

struct Authority {
  X509Ptr cert;
  EvpPkeyPtr key;
};

Authority MakeRoot(const std::string& commonName) {
  Authority root{nullptr, NewKey()};
  root.cert =
      MakeCert({commonName, true, {}, {-kBackdateDays, kCaValidDays}}, root.key.get(), nullptr, nullptr);
  return root;
}

Authority MakeIntermediate(const std::string& commonName, const Authority& root) {
  Authority intermediate{nullptr, NewKey()};
  intermediate.cert = MakeCert({commonName, true, {}, {-kBackdateDays, kCaValidDays}}, intermediate.key.get(),
                               root.cert.get(), root.key.get());
  return intermediate;
}

ServerIdentity MakeServer(const Authority& issuer, const std::string& subjectAltName, Validity validity) {
  ServerIdentity identity{nullptr, nullptr, NewKey()};
  identity.leaf = MakeCert({"test gateway", false, subjectAltName, validity}, identity.key.get(),
                           issuer.cert.get(), issuer.key.get());
  X509_up_ref(issuer.cert.get());
  identity.intermediate.reset(issuer.cert.get());
  return identity;
}

void WritePem(const std::string& path, X509* cert) {
  BioPtr bio(BIO_new_file(path.c_str(), "w"));
  if (!bio) Fail("cannot write " + path);
  Check(PEM_write_bio_X509(bio.get(), cert), "PEM write");
}

std::string MakeTempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      (std::filesystem::path(base != nullptr && *base != '\0' ? base : "/tmp") / kTempFolderPattern).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("test PKI: mkdtemp failed");
  return buffer.data();
}

struct PkiMaterial {
  TestPki pki;
  ServerIdentity valid;
  ServerIdentity expired;
  ServerIdentity wrongHost;
  ServerIdentity untrustedRoot;
  pid_t creator = getpid();

  PkiMaterial() {
    constexpr const char* kServerNames = "IP:127.0.0.1,DNS:localhost";
    constexpr Validity kLeafValidity{-kBackdateDays, kLeafValidDays};

    const Authority root = MakeRoot("UPO Test Root CA");
    const Authority intermediate = MakeIntermediate("UPO Test Intermediate CA", root);
    const Authority otherRoot = MakeRoot("UPO Other Test Root CA");
    const Authority otherIntermediate = MakeIntermediate("UPO Other Test Intermediate CA", otherRoot);

    valid = MakeServer(intermediate, kServerNames, kLeafValidity);
    expired = MakeServer(intermediate, kServerNames, {-kExpiredStartDaysAgo, -kExpiredEndDaysAgo});
    wrongHost = MakeServer(intermediate, "DNS:wrong.example", kLeafValidity);
    untrustedRoot = MakeServer(otherIntermediate, kServerNames, kLeafValidity);

    pki.dir = MakeTempFolder();
    const std::filesystem::path dir(pki.dir);
    pki.rootCaFile = (dir / "root-ca.pem").string();
    pki.intermediateCaFile = (dir / "intermediate-ca.pem").string();
    pki.otherRootCaFile = (dir / "other-root-ca.pem").string();
    WritePem(pki.rootCaFile, root.cert.get());
    WritePem(pki.intermediateCaFile, intermediate.cert.get());
    WritePem(pki.otherRootCaFile, otherRoot.cert.get());
  }

  ~PkiMaterial() {
    // A forked child that exits normally must not take the parent's files with it.
    if (getpid() != creator) return;
    std::error_code ignored;
    std::filesystem::remove_all(pki.dir, ignored);
  }

  PkiMaterial(const PkiMaterial&) = delete;
  PkiMaterial& operator=(const PkiMaterial&) = delete;
};

const PkiMaterial& Material() {
  static const PkiMaterial material;
  return material;
}

}  // namespace

void FailWithOpenSslErrors(const std::string& what) {
  std::string text = what;
  std::array<char, 256> buffer{};
  while (const unsigned long code = ERR_get_error()) {
    ERR_error_string_n(code, buffer.data(), buffer.size());
    text += "; ";
    text += buffer.data();
  }
  throw std::runtime_error(text);
}

const TestPki& TestPki::Get() { return Material().pki; }

const ServerIdentity& ServerIdentityFor(ServerCertificate certificate) {
  const PkiMaterial& material = Material();
  switch (certificate) {
    case ServerCertificate::Valid:
      return material.valid;
    case ServerCertificate::Expired:
      return material.expired;
    case ServerCertificate::WrongHost:
      return material.wrongHost;
    case ServerCertificate::UntrustedRoot:
      return material.untrustedRoot;
  }
  return material.valid;
}

}  // namespace testgw
