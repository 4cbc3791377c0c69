/*
 * Asks the gateway again for the filings the archive holds as pending. Under a lock, it groups
 * them by road, gateway and language, turns each group key into fetch options, and runs each group
 * through a session of its own. Every result is submitted to the archive before its line is
 * printed, and a failed recording or an interrupt shows in the exit code.
 */
#include <map>
#include <ostream>
#include <tuple>

#include "app/core/form_lists.h"
#include "archive/core/catalogue.h"
#include "archive_cli/archive_commands.h"
#include "archive_cli/archive_tool_name.h"
#include "cli/counted.h"
#include "cli/fetch_archiving.h"
#include "cli/fetch_run.h"
#include "cli/fetch_session.h"
#include "cli/interrupt.h"
#include "gateway/base/shown_text.h"
#include "gateway/contract/gate_service.h"

namespace archivecli {
namespace {

// Held while a refresh runs: a timer's run and a manual one never ask for the same filing twice.
constexpr std::string_view kRefreshLock = "refresh";

// Filings asked the same way go through one session, as one upo-fetch run.
using AskedAs = std::tuple<std::string, std::string, std::string>;  // road, gateway, language

// Rebuilds fetch options from what the archive stored with a filing. The result is empty when the
// gateway is neither a listed one nor text containing "://", or when the language is not listed;
// the caller then skips the whole group, and its filings are not counted as asked.
std::optional<cli::FetchOptions> OptionsFor(const AskedAs& askedAs, const ArchiveCommand& command) {
  const auto& [road, gateway, language] = askedAs;
  cli::FetchOptions options;
  // Any road other than "soap" is taken as Rio.
  options.road = road == "soap" ? cli::Road::Soap : cli::Road::Rio;
  if (const auto listed = app::PositionOf(app::kGatewayItems, gateway)) {
    options.gatewayIndex = *listed;
  } else if (gateway.find("://") != std::string::npos) {
    options.url = gateway;
  } else {
    return std::nullopt;
  }
  const auto languageIndex = app::PositionOf(app::kLanguageItems, language);
  if (!languageIndex) return std::nullopt;
  options.languageIndex = *languageIndex;
  options.languageText = language;
  options.caFile = command.caFile;
  options.wait = command.wait;
  options.progress = false;
  return options;
}

}  // namespace

int RefreshPending(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out,
                   std::ostream& err) {
  // Tried once, without waiting. The lock must stay in scope until the function returns, because
  // it covers reading the pending filings as well as asking for them.
  const std::unique_ptr<archive::Lock> lock = archive.Db().TryLock(kRefreshLock);
  if (!lock) {
    err << kToolName << ": another refresh of " << gate::EscapedControls(archive.Name())
        << " is running; nothing asked\n";
    // Finding another refresh at work counts as success, so overlapping timer runs do not report a
    // failure.
    return kExitDone;
  }
  std::map<AskedAs, std::vector<std::string>> groups;
  for (const archive::PendingFiling& filing : archive::Catalogue(archive).Pending()) {
    groups[{filing.road, filing.gateway, filing.language}].push_back(filing.refId);
  }
  gate::RegisterGateService();
  // Ctrl-C ends the waiting between asks; what was asked is recorded and reported first.
  if (command.wait) cli::CatchInterrupt();
  bool recordFailed = false;
  std::size_t asked = 0;
  for (const auto& [askedAs, refIds] : groups) {
    const std::optional<cli::FetchOptions> options = OptionsFor(askedAs, command);
    if (!options) continue;
    // These objects live for one group, and the callbacks in `parts` hold references to them, so
    // they must be declared before it and outlive RunFetches.
    cli::FetchSession session(*options, nullptr);
    cli::FetchArchiving archiving(archive, *options, err);
    cli::SystemRunClock clock(&cli::Interrupted);
    const cli::WaitSchedule schedule(options->interval, cli::SystemUnitRandom());
    cli::ProgressLine progress(err, false);
    // The same asking and waiting rules as upo-fetch's, each ask recorded before it is reported.
    cli::RunParts parts{
        .fetch =
            [&](const std::string& refId) {
              cli::FetchResult result = session.Fetch(refId);
              // The file bytes are taken from the session right after its fetch, and only when
              // that fetch brought a UPO.
              archiving.Submit(result,
                               result.upoReceived ? std::optional(session.UpoFileBytes()) : std::nullopt);
              return result;
            },
        .report =
            [&](const cli::FetchResult& result) {
              ++asked;
              out << gate::EscapedControls(result.refId) << '\t' << gate::ShownText(result.status) << '\t'
                  << gate::ShownText(result.statusOpis) << '\n';
            },
        .settle = [&](cli::FetchResult& result, bool wait) { return archiving.Settle(result, wait); },
        .interrupted = &cli::Interrupted,
        .clock = clock,
        .schedule = schedule,
        .progress = progress,
    };
    const int runExit =
        cli::RunFetches(refIds, cli::RunSetup{.road = options->road, .wait = options->wait}, parts);
    // Accumulates over the groups: a later group that records well must not hide an earlier
    // failure.
    recordFailed = recordFailed || archiving.AnyFailed();
    // An interrupt ends the whole refresh; the remaining groups are not started. Other exit codes
    // of a run are not passed on.
    if (runExit == cli::kExitInterrupted) {
      err << kToolName << ": interrupted after " << cli::Counted(asked, "pending filing") << '\n';
      return kExitNotAllDone;
    }
  }
  err << kToolName << ": asked again for " << cli::Counted(asked, "pending filing") << '\n';
  return recordFailed ? kExitNotAllDone : kExitDone;
}

}  // namespace archivecli
