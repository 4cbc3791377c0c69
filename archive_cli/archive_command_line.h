#pragma once
// What upo-archive was asked to do, read from its command line.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "archive/core/catalogue.h"
#include "archive/core/upkeep.h"
#include "cli/exit_status.h"

namespace archivecli {

using cli::kExitDone;
using cli::kExitNotAllDone;
using cli::kExitUsage;

enum class Command { List, Show, Pdf, Import, Verify, Refresh, Report, Backup, Purge, Migrate };
enum class ReportFormat { Text, Csv, Json };

struct ArchiveCommand {
  Command command = Command::List;
  std::optional<std::string> archive;  // --archive; else UPO_ARCHIVE, the configuration file, "default"
  archive::ListFilter filter;          // list
  bool json = false;                   // list
  std::vector<std::string> refIds;     // show, pdf (one), verify
  std::optional<std::string> gateway;  // show, pdf
  std::optional<std::string> language;
  std::string out;                                // pdf: the PDF; backup: the copy
  std::vector<std::string> paths;                 // import
  std::string signerCaFile;                       // verify
  std::optional<std::chrono::milliseconds> wait;  // refresh
  std::string caFile;                             // refresh
  ReportFormat reportFormat = ReportFormat::Text;
  archive::PurgeRule purge;
};

struct ParsedArchiveCommand {
  std::optional<ArchiveCommand> command;
  int exitCode = kExitDone;  // after --help, --version or a usage error (its text printed)
};

ParsedArchiveCommand ParseArchiveCommandLine(int argc, char** argv);

}  // namespace archivecli
