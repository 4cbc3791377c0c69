#pragma once
// upo-archive's commands, each over an open archive: data on `out`, what went wrong on `err`
// (each line opened by the tool's name). Each returns the exit status.

#include <iosfwd>

#include "archive/core/archive.h"
#include "archive_cli/archive_command_line.h"

namespace archivecli {

int ListFilings(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out);
int ShowUpo(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out, std::ostream& err);
int WriteUpoPdf(archive::Archive& archive, const ArchiveCommand& command, std::ostream& err);
int ImportFiles(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out,
                std::ostream& err);
int VerifyArchive(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out,
                  std::ostream& err);
int RefreshPending(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out,
                   std::ostream& err);
int ReportByNipAndMonth(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out);
int BackUp(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out);
int Migrate(archive::Archive& archive, std::ostream& out);
int PurgeFilings(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out);

}  // namespace archivecli
