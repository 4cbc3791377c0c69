#pragma once
// The key and certificates the gateway presents for each kind of server certificate.

#include "tests/support/openssl_handles.h"
#include "tests/support/test_gateway.h"

namespace testgw {

struct ServerIdentity {
  base::ossl::X509Ptr leaf;
  base::ossl::X509Ptr intermediate;  // sent after the leaf
  EvpPkeyPtr key;
};

// Built together with TestPki::Get(), once per process.
const ServerIdentity& ServerIdentityFor(ServerCertificate certificate);

}  // namespace testgw
