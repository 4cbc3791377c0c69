/*
 * Passes asks to a recording queue and later matches each outcome to its result by ticket. Submit
 * stores the ticket in the result, Take moves what the queue has finished into finished_, and
 * Settle picks the outcome out of there and clears the ticket. Outcomes may be collected long
 * before their own result is settled, which is why they are kept by ticket.
 */
#include "cli/fetch_archiving.h"

#include <chrono>
#include <ostream>

#include "app/core/form_lists.h"
#include "archive/core/archive.h"
#include "archive/core/recording_queue.h"
#include "cli/archive_module.h"
#include "cli/tool_name.h"
#include "gateway/base/shown_text.h"

namespace cli {
namespace {

constexpr std::string_view kOff = "off";

archive::AskRecord AskOf(const FetchResult& result, const FetchOptions& options) {
  archive::AskRecord ask;
  ask.refId = result.refId;
  ask.road = result.road == Road::Soap ? "soap" : "rio";
  ask.gateway = options.url ? *options.url : std::string(app::kGatewayItems[options.gatewayIndex].name);
  ask.language = options.languageText;
  ask.askedAt = std::chrono::system_clock::now();
  ask.status = result.status;
  ask.statusOpis = result.statusOpis;
  ask.failure = result.error;
  ask.worthAskingAgain = result.retry.worthAskingAgain;
  ask.retryAfter = result.retry.retryAfter;
  // Left unset when no signature was checked; the last value records whether a --signer-ca file
  // was given.
  if (result.signature) {
    ask.signature = archive::SignatureRecord{result.signature->valid, result.signature->signer,
                                             result.signature->error, !options.signerCaFile.empty()};
  }
  return ask;
}

}  // namespace

archive::ArchiveName FetchArchiveName(const FetchOptions& options, const archive::Environment& environment) {
  return archive::ChooseArchive(options.archive, kOff, environment);
}

FetchArchiving::FetchArchiving(const archive::ArchiveName& name, const FetchOptions& options,
                               std::ostream& err)
    : options_(options),
      err_(err),
      opened_(std::make_unique<archive::Archive>(
          OpenArchiveConnection(name, archive::OpenMode::CreateIfMissing))),
      queue_(std::make_unique<archive::RecordingQueue>(*opened_)) {}

// opened_ stays null here: the caller owns the archive and must keep it open until this object is
// gone.
FetchArchiving::FetchArchiving(archive::Archive& archive, const FetchOptions& options, std::ostream& err)
    : options_(options), err_(err), queue_(std::make_unique<archive::RecordingQueue>(archive)) {}

// The queue goes first: it writes what still waits before the archive it writes into is closed.
FetchArchiving::~FetchArchiving() { queue_.reset(); }

void FetchArchiving::Submit(FetchResult& result, std::optional<std::string> upoFileBytes) {
  if (!result.upoReceived) upoFileBytes.reset();
  result.archived.reset();
  result.archiveError.reset();
  result.archiveTicket = queue_->Submit(AskOf(result, options_), std::move(upoFileBytes));
  // The writer may already be done with the ask, but outcomes are looked at in Take alone, so
  // adding the number after Submit is early enough.
  refIds_.emplace(result.archiveTicket, result.refId);
}

void FetchArchiving::Take(bool wait) {
  for (archive::RecordingQueue::Finished& done : wait ? queue_->WaitForAll() : queue_->TakeFinished()) {
    std::optional<std::string> failure;
    if (done.outcome.failure) {
      failure = done.outcome.failure->what();
      // Failures are counted and printed on collection, so each is told once, whichever result is
      // being settled.
      anyFailed_ = true;
      err_ << kToolName << ": " << gate::EscapedControls(refIds_[done.ticket])
           << ": cannot record in the archive: " << gate::EscapedControls(*failure) << '\n';
    }
    refIds_.erase(done.ticket);
    finished_.emplace(done.ticket, std::move(failure));
  }
}

bool FetchArchiving::Settle(FetchResult& result, bool wait) {
  // Ticket 0 marks a result never submitted or already settled, so settling twice changes nothing.
  if (result.archiveTicket == 0) return true;
  auto done = finished_.find(result.archiveTicket);
  if (done == finished_.end()) {
    Take(false);
    done = finished_.find(result.archiveTicket);
  }
  if (done == finished_.end()) {
    if (!wait) return false;
    // Waits for the whole queue, not just this ticket; the others' outcomes stay in finished_ for
    // their own Settle.
    Take(true);
    done = finished_.find(result.archiveTicket);
  }
  result.archived = !done->second.has_value();
  result.archiveError = std::move(done->second);
  finished_.erase(done);
  result.archiveTicket = 0;
  return true;
}

void FetchArchiving::Record(FetchResult& result, std::optional<std::string> upoFileBytes) {
  Submit(result, std::move(upoFileBytes));
  Settle(result, true);
}

}  // namespace cli
