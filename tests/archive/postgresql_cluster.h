#pragma once
// The PostgreSQL server tests/postgresql/test_cluster.sh started for this test run (CTest starts it
// before these tests and stops it after them), and fresh databases on it.

#include <optional>
#include <string>
#include <string_view>

namespace archivetest {

struct TestCluster {
  int port = 0;
  std::string superuser;
  std::string caFile;  // the test authority that signed the server's certificate (for localhost)
};

// The running server; none when the run started none, `why` then saying so. Outside CI a test
// skips with that reason; under CI (UPO_REQUIRE_POSTGRESQL or CI set) it fails.
std::optional<TestCluster> RunningCluster(std::string& why);
bool PostgresqlRequired();

// postgresql://USER@HOST:PORT/DATABASE?QUERY (no password: the server trusts the test roles).
std::string ClusterUri(const TestCluster& cluster, std::string_view database, std::string_view user = {},
                       std::string_view query = {}, std::string_view host = "127.0.0.1");

// Runs `sql` as the superuser in `database`; raises std::runtime_error with the server's reason.
void RunAsSuperuser(const TestCluster& cluster, std::string_view database, const std::string& sql);

// The database for a test's folder, made on first use: every process that names the same folder
// reaches the same database. Left to the cluster, which goes with the run.
std::string DatabaseFor(const TestCluster& cluster, const std::string& folder);

}  // namespace archivetest
