#pragma once
// The certificates a signature carries in its KeyInfo, and which of them signed.

#include <libxml/tree.h>
#include <openssl/x509.h>

#include <string>
#include <vector>

#include "foundation/openssl_ptr.h"

namespace app {

struct KeyInfoCertificates {
  base::ossl::X509Ptr signer;
  // The rest, which a chain check may use on the way to a trusted root.
  std::vector<base::ossl::X509Ptr> others;
};

// Every ds:X509Certificate of the ds:KeyInfo of `signature`. The signer is the first that issued
// none of the others (a KeyInfo may carry the chain above it). Raises SignatureFault when there is
// none, or one is not a readable certificate.
KeyInfoCertificates ReadKeyInfoCertificates(const xmlNode& signature);

// The subject as RFC 2253 writes it ("CN=...,O=...,C=PL"), characters outside ASCII kept in UTF-8.
std::string SubjectName(const X509& certificate);

}  // namespace app
