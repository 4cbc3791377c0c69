/*
 * Holds the backup, migration and purge commands, each a thin step over the archive that reports
 * its outcome in one line on `out`.
 */
#include <cstdint>
#include <ostream>

#include "archive/core/upkeep.h"
#include "archive_cli/archive_commands.h"
#include "cli/counted.h"
#include "gateway/base/shown_text.h"

namespace archivecli {

int BackUp(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out) {
  // PostgreSQL is turned away before any backup is tried, and the exit code says so, so a script
  // cannot take the advice for a finished backup.
  if (archive.Db().SqlDialect() == archive::Dialect::Postgresql) {
    out << "a PostgreSQL archive is backed up with pg_dump (see the README)\n";
    return kExitNotAllDone;
  }
  archive::Upkeep(archive).Backup(command.out);
  out << "backed up to " << gate::EscapedControls(command.out) << '\n';
  return kExitDone;
}

// Opening the archive has done the work: what is left is to say where it stands.
int Migrate(archive::Archive& archive, std::ostream& out) {
  out << gate::EscapedControls(archive.Name()) << " is at schema version " << archive.SchemaVersion() << '\n';
  return kExitDone;
}

int PurgeFilings(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out) {
  // The command's purge settings alone decide what goes; nothing here asks for confirmation.
  const std::int64_t purged = archive::Upkeep(archive).Purge(command.purge);
  out << "purged " << cli::Counted(static_cast<std::uint64_t>(purged), "filing") << '\n';
  return kExitDone;
}

}  // namespace archivecli
