#include "tests/archive/archive_backends.h"

#include "archive/sqlite/sqlite_connection.h"
#include "cli/archive_module.h"

namespace archivetest {

std::vector<BackendFactory> Backends() {
  return {
      BackendFactory{"SqliteLinked",
                     [](const std::string& folder) {
                       return archive::sqlite::OpenSqliteArchive(folder + "/archive.sqlite",
                                                                 archive::OpenMode::CreateIfMissing);
                     }},
      BackendFactory{"SqliteModule",
                     [](const std::string& folder) {
                       return cli::OpenArchiveConnection(
                           {archive::ArchiveKind::SqliteFile, folder + "/archive.sqlite"},
                           archive::OpenMode::CreateIfMissing);
                     }},
  };
}

}  // namespace archivetest
