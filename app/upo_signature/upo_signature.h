#pragma once
// Whether the XML signatures of a UPO still hold and sign its receipt: every ds:Signature's
// references and its SignatureValue, checked with the key of the certificate in its KeyInfo, and
// the document's one receipt covered by one of them. Links no Qt and uses no network; a UPO's
// bytes are checked exactly as they were saved.

#include <memory>
#include <string>
#include <string_view>

#include "app/upo_signature/signature_verdict.h"

namespace app {

class SignerTrust;

class UpoSignatureCheck {
 public:
  // `signerCaFile` empty: the signing certificate is taken as it comes. Otherwise it must lead to
  // a root in that file; raises base::Exception when the file holds no readable certificate.
  explicit UpoSignatureCheck(const std::string& signerCaFile = {});
  ~UpoSignatureCheck();
  UpoSignatureCheck(const UpoSignatureCheck&) = delete;
  UpoSignatureCheck& operator=(const UpoSignatureCheck&) = delete;

  SignatureVerdict Check(std::string_view upoBytes) const;

 private:
  std::unique_ptr<SignerTrust> trust_;
};

}  // namespace app
