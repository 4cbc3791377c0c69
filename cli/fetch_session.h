#pragma once
// One run of upo-fetch: one form for the whole run (as the window's lives across presses), one
// command a reference number, its outcome read into a result.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "app/core/request_outcome.h"
#include "app/core/upo_form.h"
#include "app/upo_signature/signature_verdict.h"
#include "cli/fetch_options.h"
#include "cli/output_place.h"
#include "cli/pdf_output.h"
#include "cli/signature_checker.h"
#include "gateway/base/retry_advice.h"
#include "gateway/base/stop_request.h"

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
  // The reference number the received UPO's receipt names when it is not the one asked for.
  std::optional<std::string> otherRefId;
  // Whether asking again may bring another answer, and not before when; whether the ask was
  // stopped by Ctrl-C before its answer.
  gate::RetryAdvice retry;
  // The gateway is still processing the filing, or the ask failed on the way: another ask may
  // bring the UPO.
  bool askAgain = false;
  // With --verify: whether the received UPO's signature holds; none when no UPO came.
  bool signatureChecked = false;
  std::optional<app::SignatureVerdict> signature;
  bool pdfAsked = false;           // only then does the JSON line say where the receipt went
  std::optional<std::string> pdf;  // where its printable receipt went
  std::optional<std::string> pdfError;
  std::size_t pdfValuesCut = 0;  // values too long to print whole
  std::optional<bool> archived;  // only when the run records into an archive
  std::optional<std::string> archiveError;
  std::uint64_t archiveTicket = 0;  // while its recording is under way
};

// A UPO came, was saved where asked, (with --verify) its signature holds and signs a receipt for the
// number asked, and (with an archive) it was recorded.
bool Succeeded(const FetchResult& result);

// Tells the user that the typed proxy for `refId` cannot be made; `notice` is the gateway client's
// ("eGATE - Create\r" and the message).
using ProxyNoticeFn = std::function<void(const std::string& refId, const std::string& notice)>;

class FetchSession {
 public:
  // `verboseLog` receives each command's log lines, their control characters escaped (may be
  // null); once `stopRequest` says yes, an ask under way ends without its answer. `proxyNotice`
  // comes in its place among the log lines; empty: the notice as it stands on standard error.
  FetchSession(const FetchOptions& options, std::ostream* verboseLog, gate::StopRequest stopRequest = {},
               ProxyNoticeFn proxyNotice = {});

  FetchResult Fetch(const std::string& refId);
  // The bytes "Save UPO" would write for the UPO received last.
  void WriteUpo(std::ostream& out);
  std::string UpoFileBytes();

 private:
  // The log lines to the verbose log, and the proxy's notice among them.
  void ShowLog(const std::string& refId, const app::RequestOutcome& outcome) const;

  const FetchOptions& options_;
  std::ostream* verboseLog_;
  ProxyNoticeFn proxyNotice_;
  app::UpoForm form_;
  // Refuses a file written earlier in this run (two reference numbers can share a file name; the
  // later must not replace the earlier).
  void RefuseSavedEarlier(const std::string& target) const;

  std::optional<VerifyModule> signatureCheck_;       // with --verify
  std::map<std::string, std::string> savedThisRun_;  // file -> the reference number saved there
  OutputPlace upoPlace_;                             // --out, --out-dir
  PdfOutput pdfOutput_;
};

}  // namespace cli
