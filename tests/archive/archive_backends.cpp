#include "tests/archive/archive_backends.h"

#include "archive/sqlite/sqlite_connection.h"

namespace archivetest {

std::vector<BackendFactory> Backends() {
  return {
      BackendFactory{"SqliteLinked",
                     [](const std::string& folder) {
                       return archive::sqlite::OpenSqliteArchive(folder + "/archive.sqlite",
                                                                 archive::sqlite::OpenMode::CreateIfMissing);
                     }},
  };
}

}  // namespace archivetest
