// upo-fetch: the window's request commands, run headlessly for scripts and batches.

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <optional>

#include "archive/core/archive_error.h"
#include "cli/create_failure_notice.h"
#include "cli/fetch_archiving.h"
#include "cli/fetch_options.h"
#include "cli/fetch_run.h"
#include "cli/fetch_session.h"
#include "cli/interrupt.h"
#include "cli/large_block_heap.h"
#include "cli/pdf_output.h"
#include "cli/progress_line.h"
#include "cli/result_report.h"
#include "cli/signature_report.h"
#include "cli/tool_name.h"
#include "cli/verify_file_command.h"
#include "cli/wait_schedule.h"
#include "gateway/base/shown_text.h"
#include "gateway/contract/gate_service.h"

namespace {

int FetchAll(const cli::FetchOptions& options) {
  gate::RegisterGateService();
  std::optional<cli::FetchSession> session;
  std::optional<cli::FetchArchiving> archiving;
  try {
    session.emplace(options, options.verbose ? &std::cerr : nullptr, &cli::Interrupted,
                    [](const std::string& refId, const std::string& notice) {
                      std::cerr << cli::CreateFailureLine(refId, notice) << '\n' << std::flush;
                    });
    const archive::ArchiveName archiveName = cli::FetchArchiveName(options, archive::ProcessEnvironment());
    if (archiveName.kind != archive::ArchiveKind::Off) archiving.emplace(archiveName, options, std::cerr);
  } catch (const archive::ArchiveError& error) {
    std::cerr << cli::kToolName << ": " << gate::EscapedControls(error.what()) << '\n';
    return error.Kind() == archive::FaultKind::BadName ? cli::kExitUsage : cli::kExitNotAllDone;
  } catch (const std::exception& error) {  // a trust file or an archive that cannot be used, for one
    std::cerr << cli::kToolName << ": " << gate::EscapedControls(error.what()) << '\n';
    return cli::kExitNotAllDone;
  }
  // One UPO and nowhere to save it: its bytes are the data, so `upo-fetch REF > upo.xml` works.
  const bool upoToStdout = !options.json && options.refIds.size() == 1 && !options.out && !options.outDir &&
                           !options.pdf && !options.pdfDir;
  // Without --wait, Ctrl-C ends the run as it always has.
  if (options.wait) cli::CatchInterrupt();

  const bool longRun = options.refIds.size() > 1 || options.wait.has_value();
  cli::ProgressLine progress(std::cerr, options.progress && longRun && ::isatty(STDERR_FILENO) == 1);
  cli::SystemRunClock clock(&cli::Interrupted);
  const cli::WaitSchedule schedule(options.interval, cli::SystemUnitRandom());
  cli::RunParts parts{
      .fetch =
          [&](const std::string& refId) {
            cli::FetchResult result = session->Fetch(refId);
            if (archiving)
              archiving->Submit(result,
                                result.upoReceived ? std::optional(session->UpoFileBytes()) : std::nullopt);
            return result;
          },
      .report =
          [&](const cli::FetchResult& result) {
            if (options.json) {
              cli::WriteJsonLine(result, std::cout);
              std::cout << '\n' << std::flush;
              cli::ReportSaveError(result, std::cerr);
              return;
            }
            if (upoToStdout && result.upoReceived) {
              session->WriteUpo(std::cout);
              std::cout.flush();
            } else {
              cli::ReportForPeople(result, options.verbose, std::cout, std::cerr);
              // A second Ctrl-C ends the process without flushing: what is reported is written now.
              std::cout.flush();
            }
            cli::ReportOtherReferenceNumber(result, std::cerr);
            cli::ReportSignature(result, std::cerr);
          },
      .settle = archiving
                    ? std::function<bool(cli::FetchResult&, bool)>([&](cli::FetchResult& result, bool wait) {
                        return archiving->Settle(result, wait);
                      })
                    : nullptr,
      .interrupted = &cli::Interrupted,
      .clock = clock,
      .schedule = schedule,
      .progress = progress,
  };
  const int exitCode = cli::RunFetches(
      options.refIds,
      cli::RunSetup{.road = options.road, .wait = options.wait, .clearProgressWhileAsking = options.verbose},
      parts);
  // An ask whose recording failed counts though a later ask of the same number was recorded.
  if (archiving && archiving->AnyFailed() && exitCode == cli::kExitDone) return cli::kExitNotAllDone;
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  cli::PrepareHeapForLargeBlocks();
  // A reader that went away (`upo-fetch ... | head -1`) is a failed write to report, not a reason
  // to die halfway through a batch whose UPOs are being saved.
  std::signal(SIGPIPE, SIG_IGN);
  cli::ParsedCommandLine parsed = cli::ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  const cli::FetchOptions& options = *parsed.options;
  if (options.pdfFrom) return cli::RenderSavedUpo(options, std::cerr);

  const int exitCode =
      options.verifyFiles.empty()
          ? FetchAll(options)
          : cli::VerifyFiles(options.verifyFiles, options.signerCaFile, options.json, std::cout, std::cerr);
  // Whatever did not reach standard output (a full disk, a closed pipe) is data lost.
  if (!std::cout.flush()) {
    std::cerr << cli::kToolName << ": cannot write to standard output\n";
    return cli::kExitNotAllDone;
  }
  return exitCode;
}
