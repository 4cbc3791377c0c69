#pragma once
// What the signature check says about one UPO.

#include <optional>
#include <string>

namespace app {

struct SignatureVerdict {
  bool valid = false;
  // The subject of the signing certificate: of the first signature when all hold, else of the one
  // that does not (none when its certificate could not be read).
  std::optional<std::string> signer;
  std::optional<std::string> error;  // why it is not valid
};

}  // namespace app
