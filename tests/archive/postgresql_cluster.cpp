/*
 * Reads the port, superuser and certificate authority of a running PostgreSQL server from a state
 * file, then builds URIs and runs SQL with them. RunningCluster comes first, because ClusterUri,
 * and through it RunAsSuperuser and DatabaseFor, depends on the TestCluster it fills. Each
 * RunAsSuperuser call has a connection of its own, so a SET ROLE does not carry over to the next.
 * DatabaseFor relies on the SQLSTATE that RunAsSuperuser puts at the start of its error text.
 */
#include "tests/archive/postgresql_cluster.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace archivetest {
namespace {

constexpr std::string_view kMaintenanceDatabase = "postgres";
constexpr std::string_view kDuplicateDatabase = "42P04";
constexpr std::string_view kUniqueViolation = "23505";

struct Finish {
  void operator()(PGconn* connection) const noexcept { PQfinish(connection); }
};
struct Clear {
  void operator()(PGresult* result) const noexcept { PQclear(result); }
};

// A variable set to the empty string counts as unset.
bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool PostgresqlRequired() { return IsSet("UPO_REQUIRE_POSTGRESQL") || IsSet("CI"); }

std::optional<TestCluster> RunningCluster(std::string& why) {
  const std::string file = std::string(UPO_TEST_CLUSTER_STATE) + "/cluster.env";
  std::ifstream in(file);
  if (!in) {
    why =
        "no PostgreSQL test server: CTest starts one (tests/postgresql/test_cluster.sh) when the server "
        "is installed (scripts/install-deps)";
    return std::nullopt;
  }
  TestCluster cluster;
  for (std::string line; std::getline(in, line);) {
    // The line is split at its first "=", so a value may contain more of them. Lines without one
    // and unknown keys are skipped.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "port") cluster.port = std::atoi(value.c_str());
    if (key == "superuser") cluster.superuser = value;
    if (key == "ca") cluster.caFile = value;
  }
  return cluster;
}

std::string ClusterUri(const TestCluster& cluster, std::string_view database, std::string_view user,
                       std::string_view query, std::string_view host) {
  std::string uri = "postgresql://" + std::string(user.empty() ? cluster.superuser : user) + "@" +
                    std::string(host) + ":" + std::to_string(cluster.port) + "/" + std::string(database);
  if (!query.empty()) uri += "?" + std::string(query);
  return uri;
}

void RunAsSuperuser(const TestCluster& cluster, std::string_view database, const std::string& sql) {
  // Stated outright so that an sslmode from the environment cannot apply here.
  const std::string uri = ClusterUri(cluster, database, {}, "sslmode=disable");
  const std::unique_ptr<PGconn, Finish> connection(PQconnectdb(uri.c_str()));
  if (PQstatus(connection.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(connection.get()));
  // libpq prints notices to stderr by default; this drops them.
  PQsetNoticeProcessor(
      connection.get(), [](void*, const char*) {}, nullptr);
  // Several statements in one string run as a single transaction, and the last result is returned.
  // CREATE DATABASE cannot run inside a transaction block, so it has to be sent alone.
  const std::unique_ptr<PGresult, Clear> result(PQexec(connection.get(), sql.c_str()));
  const ExecStatusType status = PQresultStatus(result.get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
  // The field is null when the failure did not come from the server, as with a lost connection.
  const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
  throw std::runtime_error(std::string(state != nullptr ? state : "") + " " +
                           PQerrorMessage(connection.get()));
}

std::string DatabaseFor(const TestCluster& cluster, const std::string& folder) {
  // PostgreSQL folds names to lower case, which a folder's name would not survive unchanged.
  char hex[17] = {};
  // Sixteen zero-padded hex digits plus the terminator fill `hex` exactly.
  std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string>{}(folder));
  const std::string name = "upo_" + std::string(hex);
  try {
    RunAsSuperuser(cluster, kMaintenanceDatabase, "CREATE DATABASE " + name);
  } catch (const std::runtime_error& error) {
    // Another process of the same test made it first.
    const std::string_view reason = error.what();
    // Which code arrives depends on timing: 42P04 when the database already exists, 23505 when two
    // creations collide in the catalogue's unique index.
    if (!reason.starts_with(kDuplicateDatabase) && !reason.starts_with(kUniqueViolation)) throw;
  }
  return name;
}

}  // namespace archivetest
