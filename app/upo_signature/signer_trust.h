#pragma once
// The roots a signing certificate must lead to (--signer-ca).

#include <ctime>
#include <optional>
#include <string>

#include "app/upo_signature/keyinfo_certificates.h"
#include "foundation/openssl_ptr.h"

namespace app {

class SignerTrust {
 public:
  // Raises base::Exception when `caFile` holds no readable certificate.
  explicit SignerTrust(const std::string& caFile);

  // Raises SignatureFault unless the signer's chain, built from the roots and the KeyInfo's other
  // certificates, ends in one of the roots, every certificate valid at `when` (now when none).
  void Check(const KeyInfoCertificates& certificates, std::optional<std::time_t> when) const;

 private:
  base::ossl::X509StorePtr roots_;
};

}  // namespace app
