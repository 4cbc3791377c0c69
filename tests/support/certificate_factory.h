#pragma once
// Certificates made in memory: the test gateway's PKI and the tests of the certificate decision
// draw them from here.

#include <openssl/x509.h>

#include <string>
#include <vector>

#include "foundation/openssl_ptr.h"
#include "tests/support/openssl_handles.h"

namespace testgw {

// Days relative to now.
struct Validity {
  long notBeforeDays = -1;  // tolerates a client clock slightly behind ours
  long notAfterDays = 30;
};

// What a certificate is to say about itself.
struct WantedCertificate {
  std::string commonName;
  bool ca = false;
  std::string subjectAltName;  // e.g. "DNS:gw.example,IP:127.0.0.1"; empty: none
  Validity validity;
};

WantedCertificate WantedAuthority(std::string commonName, Validity validity = {});
WantedCertificate WantedServer(std::string commonName, std::string subjectAltName, Validity validity = {});

struct IssuedCertificate {
  base::ossl::X509Ptr cert;
  EvpPkeyPtr key;
  X509* get() const { return cert.get(); }
};

// Signed by `issuer`; self-signed when it is null. Every certificate has its own key (P-256), a
// random serial number, and key identifiers, so that chains are built by key, not by name alone.
IssuedCertificate Issue(const WantedCertificate& wanted, const IssuedCertificate* issuer = nullptr);

// The certificates as one PEM text, in the order given.
std::string Pem(const std::vector<const X509*>& certificates);

}  // namespace testgw
