#pragma once
// upo-fetch's recording into an archive: every ask, with its UPO, committed before the run
// reports it. A failure to record loses no UPO: it is printed and saved all the same, the failure
// goes to standard error, and the run ends with exit status 1.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive/core/archive_name.h"
#include "cli/fetch_options.h"
#include "cli/fetch_session.h"

namespace archive {
class Archive;
class Recorder;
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

  // Records the ask `result` reports, with the UPO's file bytes when one came, and marks the
  // result archived or not; a failure is said on `err` at once.
  void Record(FetchResult& result, std::string_view upoFileBytes);

 private:
  const FetchOptions& options_;
  std::ostream& err_;
  std::unique_ptr<archive::Archive> opened_;
  std::unique_ptr<archive::Recorder> recorder_;
};

}  // namespace cli
