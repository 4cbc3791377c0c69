#pragma once
// One run of upo-fetch: one console window for the whole run (as the window lives across
// presses), one command a reference number.

#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "app/core/headless_controls.h"
#include "app/core/upo_form.h"
#include "app/upo_signature/signature_verdict.h"
#include "cli/fetch_options.h"
#include "cli/pdf_output.h"
#include "cli/verify_module.h"

namespace cli {

struct FetchResult {
  std::string refId;
  Road road = Road::Rio;
  bool upoReceived = false;
  std::string status;
  std::string statusOpis;
  std::string memo;
  std::optional<std::string> error;  // what the error display would show
  std::optional<std::string> saved;  // where the UPO went
  std::optional<std::string> saveError;
  // The ask failed in a way that asking again may cure (see transient_failure.h).
  bool transientFailure = false;
  // With --verify: whether the received UPO's signature holds; none when no UPO came.
  bool signatureChecked = false;
  std::optional<app::SignatureVerdict> signature;
  bool pdfAsked = false;           // only then does the JSON line say where the receipt went
  std::optional<std::string> pdf;  // where its printable receipt went
  std::optional<std::string> pdfError;
  std::size_t pdfValuesCut = 0;  // values too long to print whole
};

// A UPO came, was saved where asked, and (with --verify) its signature holds.
bool Succeeded(const FetchResult& result);

class FetchSession {
 public:
  // `verboseLog` receives the commands' log lines as they are written (may be null).
  FetchSession(const FetchOptions& options, std::ostream* verboseLog);

  FetchResult Fetch(const std::string& refId);
  // The bytes "Save UPO" would write for the UPO received last.
  void WriteUpo(std::ostream& out);

 private:
  const FetchOptions& options_;
  app::HeadlessControls controls_;
  app::UpoForm form_;
  // Refuses a file written earlier in this run (two reference numbers can share a file name; the
  // later must not replace the earlier), and makes the folder when one was given.
  void PrepareTarget(const std::string& target, const std::optional<std::string>& folder);

  std::optional<VerifyModule> signatureCheck_;       // with --verify
  std::map<std::string, std::string> savedThisRun_;  // file -> the reference number saved there
  PdfOutput pdfOutput_;
};

}  // namespace cli
