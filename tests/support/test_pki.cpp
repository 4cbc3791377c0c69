/*
 * Builds, once per process, the certificate chains the test gateway presents, and writes the CA
 * certificates its clients may trust into a temporary folder. Two separate hierarchies are issued,
 * each a root with an intermediate, and the server identities hang from one or the other. The
 * first call to either public function builds everything; later calls read the same object, so
 * paths and identities stay in step.
 */
#include <openssl/pem.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/openssl_ptr.h"
#include "tests/support/certificate_factory.h"
#include "tests/support/file_bytes.h"
#include "tests/support/server_identity.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_gateway.h"

namespace testgw {
namespace {

constexpr long kCaValidDays = 3650;
constexpr long kLeafValidDays = 365;
constexpr long kBackdateDays = 1;  // tolerate a client clock slightly behind ours
// Measured back from now: the expired certificate ran from 30 days ago to 1 day ago, so it fails
// on its end date and not on a start still to come.
constexpr long kExpiredStartDaysAgo = 30;
constexpr long kExpiredEndDaysAgo = 1;
constexpr Validity kCaValidity{-kBackdateDays, kCaValidDays};
constexpr Validity kLeafValidity{-kBackdateDays, kLeafValidDays};
constexpr Validity kExpiredValidity{-kExpiredStartDaysAgo, -kExpiredEndDaysAgo};
constexpr const char* kServerCommonName = "test gateway";
constexpr const char* kLoopbackAddress = "IP:127.0.0.1";
constexpr const char* kLocalhost = "DNS:localhost";
constexpr const char* kTempFolderPrefix = "upo-testpki";

// The server's own certificate, signed by `issuer`, which is sent after it.
ServerIdentity MakeServer(const IssuedCertificate& issuer, const std::string& subjectAltName,
                          Validity validity = kLeafValidity) {
  IssuedCertificate leaf = Issue(WantedServer(kServerCommonName, subjectAltName, validity), &issuer);
  // The returned identity holds the issuer through an owning pointer of its own while `issuer`
  // keeps its reference. Without this extra count both would release the same one.
  X509_up_ref(issuer.get());
  return ServerIdentity{std::move(leaf.cert), base::ossl::X509Ptr(issuer.get()), std::move(leaf.key)};
}

struct PkiMaterial {
  // Kept as a member so that the folder object lives as long as the paths in `pki` that point into
  // it.
  TempFolder folder{kTempFolderPrefix};
  TestPki pki;
  ServerIdentity valid;
  ServerIdentity expired;
  ServerIdentity wrongHost;
  ServerIdentity untrustedRoot;
  ServerIdentity loopbackAddressOnly;
  ServerIdentity localhostOnly;

  PkiMaterial() {
    const std::string serverNames = std::string(kLoopbackAddress) + "," + kLocalhost;

    // The CA keys stay in these locals and go when the constructor ends; the identities keep just
    // the intermediate's certificate.
    const IssuedCertificate root = Issue(WantedAuthority("UPO Test Root CA", kCaValidity));
    const IssuedCertificate intermediate =
        Issue(WantedAuthority("UPO Test Intermediate CA", kCaValidity), &root);
    const IssuedCertificate otherRoot = Issue(WantedAuthority("UPO Other Test Root CA", kCaValidity));
    const IssuedCertificate otherIntermediate =
        Issue(WantedAuthority("UPO Other Test Intermediate CA", kCaValidity), &otherRoot);

    valid = MakeServer(intermediate, serverNames);
    expired = MakeServer(intermediate, serverNames, kExpiredValidity);
    wrongHost = MakeServer(intermediate, "DNS:wrong.example");
    // Same names and validity as `valid`, so the unknown root is the one thing a client can object
    // to.
    untrustedRoot = MakeServer(otherIntermediate, serverNames);
    loopbackAddressOnly = MakeServer(intermediate, kLoopbackAddress);
    localhostOnly = MakeServer(intermediate, kLocalhost);

    pki.dir = folder.Path().string();
    pki.rootCaFile = folder / "root-ca.pem";
    pki.intermediateCaFile = folder / "intermediate-ca.pem";
    pki.otherRootCaFile = folder / "other-root-ca.pem";
    WriteFileBytes(pki.rootCaFile, Pem({root.get()}));
    WriteFileBytes(pki.intermediateCaFile, Pem({intermediate.get()}));
    WriteFileBytes(pki.otherRootCaFile, Pem({otherRoot.get()}));
  }
};

const PkiMaterial& Material() {
  // Built at the first call; C++ makes concurrent first callers wait until it is complete.
  static const PkiMaterial material;
  return material;
}

}  // namespace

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
    case ServerCertificate::LoopbackAddressOnly:
      return material.loopbackAddressOnly;
    case ServerCertificate::LocalhostOnly:
      return material.localhostOnly;
  }
  // Reached only with a value outside the enumeration; the switch covers each named one.
  return material.valid;
}

}  // namespace testgw
