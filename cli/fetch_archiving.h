#pragma once
// upo-fetch's recording into an archive: every ask, with its UPO, committed before the run
// reports it. A writer of its own records while the run goes on asking, so a batch does not wait
// for each commit; an ask is reported once its commit is done. A failure to record loses no UPO:
// it is printed and saved all the same, the failure goes to standard error, and the run ends with
// exit status 1.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive/core/archive_name.h"
#include "cli/fetch_options.h"
#include "cli/fetch_session.h"

namespace archive {
class Archive;
class RecordingQueue;
struct GroupedAsk;
}  // namespace archive

namespace cli {

// The archive a run records into: --archive, else UPO_ARCHIVE, else the configuration file;
// "off" when none names one. Raises archive::ArchiveError for a name that cannot be used (an
// empty one, a configuration file others can write).
archive::ArchiveName FetchArchiveName(const FetchOptions& options, const archive::Environment& environment);

class FetchArchiving {
 public:
  // Opens (or makes) the archive; raises archive::ArchiveError or base::Exception saying why it
  // cannot.
  FetchArchiving(const archive::ArchiveName& name, const FetchOptions& options, std::ostream& err);
  // Records into an archive already open.
  FetchArchiving(archive::Archive& archive, const FetchOptions& options, std::ostream& err);
  ~FetchArchiving();

  // Hands the ask `result` reports, with the UPO's file bytes when one came, to the writer.
  void Submit(FetchResult& result, std::optional<std::string> upoFileBytes);
  // Whether the ask `result` reports is recorded or refused; then `result` says which. With
  // `wait`, waits for it first. A result never submitted is settled.
  bool Settle(FetchResult& result, bool wait);
  // Submits and waits.
  void Record(FetchResult& result, std::optional<std::string> upoFileBytes);
  // Whether any ask of the run could not be recorded, counted as the writer finishes them.
  bool AnyFailed() const { return anyFailed_; }

 private:
  void Take(bool wait);

  const FetchOptions& options_;
  std::ostream& err_;
  std::unique_ptr<archive::Archive> opened_;
  std::unique_ptr<archive::RecordingQueue> queue_;
  std::map<std::uint64_t, std::string> refIds_;                   // of the asks not finished yet
  std::map<std::uint64_t, std::optional<std::string>> finished_;  // ticket -> the failure, if any
  bool anyFailed_ = false;
};

}  // namespace cli
