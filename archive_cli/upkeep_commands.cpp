#include <ostream>

#include "archive/core/upkeep.h"
#include "archive_cli/archive_commands.h"
#include "gateway/base/shown_text.h"

namespace archivecli {

int BackUp(archive::Archive& archive, const ArchiveCommand& command, std::ostream& out) {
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
  out << "purged " << archive::Upkeep(archive).Purge(command.purge) << " filings\n";
  return kExitDone;
}

}  // namespace archivecli
