/*
 * Imports the files at the command's paths into the archive, with problems going to `err` through
 * a callback and the totals to `out`.
 */
#include <ostream>

#include "archive/core/file_import.h"
#include "archive_cli/archive_commands.h"
#include "archive_cli/archive_tool_name.h"
#include "gateway/base/shown_text.h"

namespace archivecli {

int ImportFiles(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out,
                std::ostream& err) {
  archive::ImportCallbacks callbacks;
  callbacks.problem = [&](const std::string& problem) {
    err << kToolName << ": " << gate::EscapedControls(problem) << '\n';
  };
  const archive::ImportSummary summary = archive::ImportUpoFiles(archive, command.paths, callbacks);
  out << "imported " << summary.added << ", already archived " << summary.held << ", not a UPO "
      << summary.notUpo << ", unreadable " << summary.unreadable << '\n';
  // Files already archived or not a UPO still count as done; only unreadable ones change the exit
  // code.
  return summary.unreadable == 0 ? kExitDone : kExitNotAllDone;
}

}  // namespace archivecli
