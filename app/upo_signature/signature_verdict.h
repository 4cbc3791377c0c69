#pragma once
// What the signature check says about one UPO.

#include <optional>
#include <string>

namespace app {

struct SignatureVerdict {
  // Every signature holds and one of them covers the document's one receipt.
  bool valid = false;
  // Valid, and the signing certificates lead to a trusted root (--signer-ca); without one, a valid
  // signature only matches the certificate it carries.
  bool trusted = false;
  // The subject of the signing certificate: of the signature that covers the receipt when valid,
  // else of the one that does not hold, or of the first when all hold but the receipt is not theirs
  // (none when its certificate could not be read).
  std::optional<std::string> signer;
  std::optional<std::string> error;  // why it is not valid
  // When valid: the NumerReferencyjny of the signed receipt; none when it names none.
  std::optional<std::string> referenceNumber;
};

}  // namespace app
