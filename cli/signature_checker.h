#pragma once
// The signature check, loaded from beside the program only when a run checks signatures: xmlsec
// and libxslt would otherwise slow down the start of every run.

#include <memory>
#include <string>
#include <string_view>

#include "app/upo_signature/signature_verdict.h"
#include "app/upo_verify_module/verify_module_abi.h"
#include "cli/loadable_module.h"

namespace cli {

class VerifyModule {
 public:
  // `signerCaFile` as app::UpoSignatureCheck takes it. Raises base::Exception saying why when the
  // module cannot be found or loaded, or the file holds no readable certificate.
  explicit VerifyModule(const std::string& signerCaFile);

  // As app::UpoSignatureCheck::Check: the verdict on a UPO file's bytes; raises base::Exception
  // when the check could not run at all.
  app::SignatureVerdict Check(std::string_view upoBytes) const;

 private:
  LoadableModule module_;
  app::verify_module::CheckEntry check_;
  // Declared after the module: closed before it is let go.
  std::unique_ptr<app::verify_module::Checker, app::verify_module::CloseEntry> checker_;
};

}  // namespace cli
