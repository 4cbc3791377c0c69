/*
 * Builds the table of back ends that the parameterised archive tests run on, each entry pairing a
 * name with a function that opens a connection for a folder and creates the archive there if it is
 * missing. The two SQLite entries use the same file name in the folder and differ in how the
 * connection is opened. The PostgreSQL entry derives a database from the folder and can also say
 * why it cannot run.
 */
#include "tests/archive/archive_backends.h"

#include "archive/sqlite/sqlite_connection.h"
#include "cli/archive_module.h"
#include "tests/archive/postgresql_cluster.h"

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
      BackendFactory{"PostgresqlModule",
                     [](const std::string& folder) {
                       std::string why;
                       // Opening presumes a cluster, and the reason put in `why` is dropped here.
                       // `unavailable` therefore has to be asked first, as the test fixture does.
                       const TestCluster cluster = RunningCluster(why).value();
                       return cli::OpenArchiveConnection({archive::ArchiveKind::Postgresql,
                                                          ClusterUri(cluster, DatabaseFor(cluster, folder))},
                                                         archive::OpenMode::CreateIfMissing);
                     },
                     []() -> std::optional<std::string> {
                       std::string why;
                       if (RunningCluster(why)) return std::nullopt;
                       return why;
                     }},
  };
}

}  // namespace archivetest
