#pragma once
// Whether the XML signatures of a UPO still hold: every ds:Signature's references and its
// SignatureValue, checked with the key of the certificate in its KeyInfo. Links no Qt and uses no
// network; a UPO's bytes are checked exactly as they were saved.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace app {

class SignerTrust;

struct SignatureVerdict {
  bool valid = false;
  // The subject of the signing certificate: of the first signature when all hold, else of the one
  // that does not (none when its certificate could not be read).
  std::optional<std::string> signer;
  std::optional<std::string> error;  // why it is not valid
};

class UpoSignatureCheck {
 public:
  // `signerCaFile` empty: the signing certificate is taken as it comes. Otherwise it must lead to
  // a root in that file; raises gate::Exception when the file holds no readable certificate.
  explicit UpoSignatureCheck(const std::string& signerCaFile = {});
  ~UpoSignatureCheck();
  UpoSignatureCheck(const UpoSignatureCheck&) = delete;
  UpoSignatureCheck& operator=(const UpoSignatureCheck&) = delete;

  SignatureVerdict Check(std::string_view upoBytes) const;

 private:
  std::unique_ptr<SignerTrust> trust_;
};

}  // namespace app
