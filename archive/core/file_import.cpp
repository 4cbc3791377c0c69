/*
 * Turns the paths it is given into a flat list of files and feeds the bytes of each to a Recorder,
 * committing in batches. The list is complete before the first import, so progress reports against
 * a fixed total. A file that cannot be read or is refused is told to the caller and counted, while
 * any other archive error ends the run.
 */
#include "archive/core/file_import.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "archive/core/archive_error.h"
#include "archive/core/recorder.h"
#include "foundation/file_bytes.h"

namespace archive {
namespace {

namespace fs = std::filesystem;

}  // namespace

// Sorting applies within each folder; the paths themselves keep the order given, and a file
// reached by two of them is listed twice.
std::vector<std::string> FilesUnder(const std::vector<std::string>& paths,
                                    std::vector<std::string>& unreadable) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code error;
    // A path that does not exist is no directory either, so it is listed as a file and left to the
    // reading step.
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

ImportSummary ImportUpoFiles(Archive& archive, const std::vector<std::string>& paths,
                             const ImportCallbacks& callbacks, std::size_t batch) {
  ImportSummary summary;
  std::vector<std::string> unreadable;
  const std::vector<std::string> files = FilesUnder(paths, unreadable);
  const auto tell = [&](const std::string& problem) {
    if (callbacks.problem) callbacks.problem(problem);
  };
  for (const std::string& problem : unreadable) tell("cannot read " + problem);
  summary.unreadable = unreadable.size();
  Recorder recorder(archive);
  // Taken once, so that every file of this run is given the same import time.
  const auto now = std::chrono::system_clock::now();
  std::size_t sinceCommit = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (callbacks.progress && !callbacks.progress(i, files.size())) {
      summary.stopped = true;
      break;
    }
    const std::string& file = files[i];
    std::string bytes;
    try {
      bytes = base::ReadFileBytes(file);
    } catch (const base::FileReadError& error) {
      tell(error.what());
      ++summary.unreadable;
      continue;
    }
    try {
      const ImportedUpo imported = recorder.Import(bytes, now);
      ++(imported.outcome == ImportOutcome::Added ? summary.added : summary.held);
      // Files already held count towards the batch too; refused and unreadable ones do not.
      ++sinceCommit;
    } catch (const ArchiveError& error) {
      // A refusal concerns this file alone; any other fault leaves the function before the final
      // commit.
      if (error.Kind() != FaultKind::Refused) throw;
      tell(file + ": skipped, " + error.what());
      ++summary.notUpo;
    }
    if (sinceCommit >= batch) {
      recorder.CommitImports();
      sinceCommit = 0;
    }
  }
  // Also reached after a stop. With 1,200 files imported in batches of 500, this commits the last
  // 200.
  recorder.CommitImports();
  if (callbacks.progress && !summary.stopped) callbacks.progress(files.size(), files.size());
  return summary;
}

}  // namespace archive
