#include <algorithm>
#include <filesystem>
#include <ostream>

#include "archive/core/archive_error.h"
#include "archive/core/recorder.h"
#include "archive_cli/archive_commands.h"
#include "archive_cli/archive_tool_name.h"
#include "cli/saved_file_bytes.h"
#include "gateway/base/shown_text.h"

namespace archivecli {
namespace {

namespace fs = std::filesystem;

// Files committed together: a killed import loses at most one batch, and a batch costs one sync.
constexpr std::size_t kImportBatch = 500;

// Every regular file named, or found below a folder named, in a stable order; links to folders
// are not followed.
std::vector<std::string> FilesUnder(const std::vector<std::string>& paths,
                                    std::vector<std::string>& unreadable) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code error;
    if (!fs::is_directory(path, error)) {
      files.push_back(path);
      continue;
    }
    std::vector<std::string> found;
    fs::recursive_directory_iterator walk(path, fs::directory_options::skip_permission_denied, error);
    // Bounded: the walk visits each entry of the tree once.
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
      if (walk->is_regular_file(error)) found.push_back(walk->path().string());
    }
    if (error) unreadable.push_back(path + ": " + error.message());
    std::ranges::sort(found);
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

}  // namespace

int ImportFiles(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out,
                std::ostream& err) {
  std::vector<std::string> unreadable;
  const std::vector<std::string> files = FilesUnder(command.paths, unreadable);
  for (const std::string& problem : unreadable)
    err << kToolName << ": cannot read " << gate::EscapedControls(problem) << '\n';
  std::size_t added = 0;
  std::size_t held = 0;
  std::size_t notUpo = 0;
  std::size_t unread = unreadable.size();
  archive::Recorder recorder(archive);
  const auto now = std::chrono::system_clock::now();
  for (const std::string& file : files) {
    std::string bytes;
    try {
      bytes = cli::ReadSavedFileBytes(file);
    } catch (const std::exception& error) {
      err << kToolName << ": " << gate::EscapedControls(error.what()) << '\n';
      ++unread;
      continue;
    }
    try {
      const archive::ImportedUpo imported = recorder.Import(bytes, now);
      ++(imported.outcome == archive::ImportOutcome::Added ? added : held);
    } catch (const archive::ArchiveError& error) {
      if (error.Kind() != archive::FaultKind::Refused) throw;
      err << kToolName << ": " << gate::EscapedControls(file) << ": skipped, "
          << gate::EscapedControls(error.what()) << '\n';
      ++notUpo;
    }
    if ((added + held) % kImportBatch == 0) recorder.CommitImports();
  }
  recorder.CommitImports();
  out << "imported " << added << ", already archived " << held << ", not a UPO " << notUpo << ", unreadable "
      << unread << '\n';
  return unread == 0 ? kExitDone : kExitNotAllDone;
}

}  // namespace archivecli
