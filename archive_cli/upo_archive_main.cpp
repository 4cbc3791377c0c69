// upo-archive: lists, shows, imports, checks and refreshes the archive upo-fetch records into.

#include <csignal>
#include <iostream>
#include <memory>

#include "archive/core/archive.h"
#include "archive/core/archive_error.h"
#include "archive/core/archive_name.h"
#include "archive_cli/archive_command_line.h"
#include "archive_cli/archive_commands.h"
#include "archive_cli/archive_tool_name.h"
#include "cli/archive_module.h"
#include "gateway/base/shown_text.h"

namespace {

using archivecli::Command;

// The archive the commands read and write: --archive, else UPO_ARCHIVE, else the configuration
// file, else the default file.
constexpr std::string_view kFallbackArchive = "default";

// Only import and migrate may start a new archive. With the other commands a mistyped name is an
// error, instead of leaving an empty archive behind that seems to hold no filings.
archive::OpenMode ModeFor(Command command) {
  return command == Command::Import || command == Command::Migrate ? archive::OpenMode::CreateIfMissing
                                                                   : archive::OpenMode::MustExist;
}

// Chooses the archive, opens it and hands it to one command. Standard exceptions from any of these
// steps end here as a message and an exit code.
int Run(const archivecli::ArchiveCommand& command) {
  // Declared outside the try block, so the archive stays open until Run returns, even while a
  // handler reports an error.
  std::unique_ptr<archive::Archive> opened;
  try {
    const archive::ArchiveName name =
        archive::ChooseArchive(command.archive, kFallbackArchive, archive::ProcessEnvironment());
    // An archive switched off is a setting rather than an exception, so it needs its own message
    // and must be caught before a connection is opened.
    if (name.kind == archive::ArchiveKind::Off) {
      std::cerr << archivecli::kToolName << ": the archive is off (UPO_ARCHIVE or the configuration file)\n";
      return archivecli::kExitNotAllDone;
    }
    opened = std::make_unique<archive::Archive>(cli::OpenArchiveConnection(name, ModeFor(command.command)));
    archive::Archive& archive = *opened;
    // Each case returns the command's own exit code; a value without a case would reach the
    // kExitNotAllDone at the end.
    switch (command.command) {
      case Command::List:
        return archivecli::ListFilings(archive, command, std::cout);
      case Command::Show:
        return archivecli::ShowUpo(archive, command, std::cout, std::cerr);
      case Command::Pdf:
        return archivecli::WriteUpoPdf(archive, command, std::cerr);
      case Command::Import:
        return archivecli::ImportFiles(archive, command, std::cout, std::cerr);
      case Command::Verify:
        return archivecli::VerifyArchive(archive, command, std::cout, std::cerr);
      case Command::Refresh:
        return archivecli::RefreshPending(archive, command, std::cout, std::cerr);
      case Command::Report:
        return archivecli::ReportByNipAndMonth(archive, command, std::cout);
      case Command::Backup:
        return archivecli::BackUp(archive, command, std::cout);
      case Command::Purge:
        return archivecli::PurgeFilings(archive, command, std::cout);
      case Command::Migrate:
        return archivecli::Migrate(archive, std::cout);
    }
  } catch (const archive::ArchiveError& error) {
    std::cerr << archivecli::kToolName << ": " << gate::EscapedControls(error.what()) << '\n';
    // Only a bad archive name counts as a usage error. Other archive faults leave the handler and
    // share the final return with the general exceptions below.
    if (error.Kind() == archive::FaultKind::BadName) return archivecli::kExitUsage;
  } catch (const std::exception& error) {  // a back end that cannot be loaded, for one
    std::cerr << archivecli::kToolName << ": " << gate::EscapedControls(error.what()) << '\n';
  }
  return archivecli::kExitNotAllDone;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that went away (`upo-archive list | head`) is a failed write to report.
  std::signal(SIGPIPE, SIG_IGN);
  const archivecli::ParsedArchiveCommand parsed = archivecli::ParseArchiveCommandLine(argc, argv);
  // Without a command there is nothing to run, and the parser has already settled the exit code.
  if (!parsed.command) return parsed.exitCode;
  const int exitCode = Run(*parsed.command);
  // Buffered output may fail only when flushed, and a stream that failed earlier stays failed, so
  // this one check covers both. It overrides even a successful command's exit code, since the
  // reader did not get everything.
  if (!std::cout.flush()) {
    std::cerr << archivecli::kToolName << ": cannot write to standard output\n";
    return archivecli::kExitNotAllDone;
  }
  return exitCode;
}
