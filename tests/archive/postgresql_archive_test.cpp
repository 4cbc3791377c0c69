// What only an archive on a PostgreSQL server has: how it is named and reached (no password in
// the name, TLS that verifies the server, passwords from .pgpass), roles that may and may not
// change the schema, and a server that is down or goes away.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "archive/core/archive_error.h"
#include "archive/core/archive_name.h"
#include "archive/core/catalogue.h"
#include "archive/core/recorder.h"
#include "archive/core/upkeep.h"
#include "archive/postgresql/connection_settings.h"
#include "archive/postgresql/postgresql_connection.h"
#include "tests/archive/ask_records.h"
#include "tests/archive/postgresql_cluster.h"
#include "tests/archive/receipt_samples.h"
#include "tests/support/temp_folder.h"

namespace {

using archive::ArchiveError;
using archive::FaultKind;
using archive::OpenMode;
using archive::postgresql::ConnectionKeywords;
using archive::postgresql::Keywords;
using namespace archivetest;

// Distinctive enough that finding it in an error message can only mean the message repeated the
// password.
constexpr std::string_view kSecret = "s3cr3t-Pa55";

// The first match wins, and nullopt keeps a keyword that is absent apart from one that is present
// but empty.
std::optional<std::string> KeywordOf(const Keywords& keywords, std::string_view name) {
  for (const auto& [keyword, value] : keywords) {
    if (keyword == name) return value;
  }
  return std::nullopt;
}

// The failure `work` raises; Other with no text when it raises none.
ArchiveError FailureOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const ArchiveError& error) {
    return error;
  }
  // ADD_FAILURE does not end the test, so a value still has to be returned. Other with an empty
  // text then fails the caller's checks on kind and wording too.
  ADD_FAILURE() << "no ArchiveError";
  return ArchiveError(FaultKind::Other, "");
}

TEST(PostgresqlName, APasswordInTheNameIsRefusedAndNeverRepeated) {
  const std::string secret(kSecret);
  // The last URI spells the keyword with an escape: %77 is "w", so pass%77ord decodes to
  // "password". A plain search of the text for "password" would let it through.
  const std::string uris[] = {
      "postgresql://anna:" + secret + "@db.biuro.example/upo",
      "postgres://anna:" + secret + "@localhost/upo",
      "postgresql://db.biuro.example/upo?password=" + secret,
      "postgresql://db.biuro.example/upo?sslmode=verify-full&pass%77ord=" + secret,
  };
  for (const std::string& uri : uris) {
    // Both ways in must refuse by themselves: parsing the name, and building the connection
    // keywords from a URI that did not pass through the parser.
    for (const auto& refuse : std::vector<std::function<void()>>{
             [&] { archive::ParseArchiveName(uri, archive::ProcessEnvironment()); },
             [&] { ConnectionKeywords(uri, std::nullopt, std::nullopt); }}) {
      const ArchiveError error = FailureOf(refuse);
      EXPECT_EQ(error.Kind(), FaultKind::BadName) << uri;
      // what() may describe the fault but must not quote the URI, since error texts end up in
      // terminals and logs.
      EXPECT_EQ(std::string(error.what()).find(secret), std::string::npos) << error.what();
    }
  }
  // A user name alone, or a password file, is no password.
  EXPECT_NO_THROW(archive::ParseArchiveName("postgresql://anna@db/upo?passfile=/home/anna/.pgpass",
                                            archive::ProcessEnvironment()));
}

TEST(PostgresqlName, AServerOnAnotherMachineIsReachedOnlyWithVerifyFull) {
  // Host and mode from the environment are passed as arguments, so the cases need not change the
  // process's own variables.
  struct Case {
    const char* uri;
    std::optional<std::string> environmentHost;
    std::optional<std::string> environmentMode;
    std::optional<std::string> mode;  // none: refused
  };
  const Case cases[] = {
      {"postgresql://db.biuro.example/upo", {}, {}, "verify-full"},
      {"postgresql://db.biuro.example/upo?sslmode=verify-full", {}, {}, "verify-full"},
      {"postgresql://db.biuro.example/upo?sslmode=require", {}, {}, std::nullopt},
      {"postgresql://db.biuro.example/upo?sslmode=disable", {}, {}, std::nullopt},
      {"postgresql://db.biuro.example/upo", {}, "prefer", std::nullopt},
      {"postgresql://localhost,db.biuro.example/upo", {}, {}, "verify-full"},
      {"postgresql:///upo", "db.biuro.example", {}, "verify-full"},
      {"postgresql://192.168.1.20:5433/upo", {}, {}, "verify-full"},
      // Where libpq really connects is hostaddr, named host only for the certificate.
      {"postgresql://db.biuro.example/upo?hostaddr=127.0.0.1&sslmode=disable", {}, {}, "disable"},
      // This machine: the caller's choice, libpq's default when none.
      {"postgresql://localhost/upo", {}, {}, ""},
      {"postgresql://127.0.0.1:5432/upo?sslmode=disable", {}, {}, "disable"},
      {"postgresql://[::1]/upo", {}, {}, ""},
      {"postgresql:///upo?host=/var/run/postgresql", {}, {}, ""},
      {"postgresql:///upo", {}, {}, ""},
  };
  for (const Case& entry : cases) {
    if (!entry.mode) {
      const ArchiveError error =
          FailureOf([&] { ConnectionKeywords(entry.uri, entry.environmentHost, entry.environmentMode); });
      EXPECT_EQ(error.Kind(), FaultKind::Refused) << entry.uri;
      // The refusal has to name the mode that would be accepted, so the user knows what to write.
      EXPECT_NE(std::string(error.what()).find("verify-full"), std::string::npos) << error.what();
      continue;
    }
    const Keywords keywords = ConnectionKeywords(entry.uri, entry.environmentHost, entry.environmentMode);
    // value_or makes an absent sslmode and an empty one equal. The rows that expect "" therefore
    // accept either, both leaving the choice to libpq.
    EXPECT_EQ(KeywordOf(keywords, "sslmode").value_or(""), *entry.mode) << entry.uri;
    // None of the URIs above sets a timeout, so the archive's own must be added, for local servers
    // as well as remote ones.
    EXPECT_EQ(KeywordOf(keywords, "connect_timeout"),
              std::to_string(archive::postgresql::kConnectTimeout.count()))
        << entry.uri;
  }
  // A timeout given in the URI is kept and not overwritten by the default.
  EXPECT_EQ(KeywordOf(ConnectionKeywords("postgresql://localhost/upo?connect_timeout=3", {}, {}),
                      "connect_timeout"),
            "3");
  // What libpq cannot read is not repeated either: it might hold a password.
  const ArchiveError unreadable =
      FailureOf([] { ConnectionKeywords("postgresql://db/upo?sslmode=%zz" + std::string(kSecret), {}, {}); });
  // "%zz" is no valid escape, so libpq rejects the URI. Its error text could quote the faulty
  // part, and here the secret stands right behind it.
  EXPECT_EQ(std::string(unreadable.what()).find(kSecret), std::string::npos) << unreadable.what();
}

// The statements are written with "?", while PostgreSQL wants $1, $2 and so on. Marks inside
// single or double quotes belong to a literal or an identifier and stay as they are, so of the
// four here two are numbered, and `count` reports 2.
TEST(PostgresqlName, ParametersAreNumberedOutsideQuotes) {
  int count = 0;
  EXPECT_EQ(
      archive::postgresql::NumberedParameters("SELECT '?', \"a?\" FROM t WHERE a = ? AND b LIKE ?", count),
      "SELECT '?', \"a?\" FROM t WHERE a = $1 AND b LIKE $2");
  EXPECT_EQ(count, 2);
}

class PostgresqlArchive : public testing::Test {
 protected:
  // FAIL and GTEST_SKIP both return from SetUp and keep the test body from running, so the tests
  // can rely on `cluster` and `database` being filled in.
  void SetUp() override {
    std::string why;
    const std::optional<TestCluster> running = RunningCluster(why);
    if (!running) {
      if (PostgresqlRequired()) FAIL() << why;
      GTEST_SKIP() << why;
    }
    cluster = *running;
    // The database's name is derived from the temp folder's path, so tests with different folders
    // do not see each other's filings.
    database = DatabaseFor(cluster, temp.Path().string());
  }

  // By default opening also builds the schema. Tests that must not create anything pass MustExist.
  std::unique_ptr<archive::Archive> Open(const std::string& uri, OpenMode mode = OpenMode::CreateIfMissing) {
    return std::make_unique<archive::Archive>(archive::postgresql::OpenPostgresqlArchive(uri, mode));
  }
  std::string Uri(std::string_view user = {}, std::string_view query = {}) {
    return ClusterUri(cluster, database, user, query);
  }
  std::size_t Filings(archive::Archive& opened) {
    std::size_t count = 0;
    // An empty filter lists without restriction, so this counts what the whole archive holds.
    archive::Catalogue(opened).List({}, [&](const archive::FilingSummary&) { ++count; });
    return count;
  }

  testgw::TempFolder temp{"postgresql-archive-test"};
  TestCluster cluster;
  std::string database;
};

TEST_F(PostgresqlArchive, VerifyFullPassesWithTheRightRootAndRefusesAnotherHostName) {
  // sslrootcert names the authority that signed the test server's certificate. Without it libpq
  // would look for a root in the user's home folder and could not verify the server.
  const std::string query = "sslmode=verify-full&sslrootcert=" + cluster.caFile;
  const auto opened = Open(ClusterUri(cluster, database, {}, query, "localhost"));
  archive::Recorder(*opened).Record(AskWithoutUpo("TLS-1", "301"));
  EXPECT_EQ(Filings(*opened), 1u);

  // The certificate names localhost; 127.0.0.1 is the same server under a name it does not bear.
  const ArchiveError wrongName =
      FailureOf([&] { Open(ClusterUri(cluster, database, {}, query, "127.0.0.1")); });
  // The server answers and its certificate has a valid signer; the name alone makes the connection
  // fail, which tells verify-full from verify-ca.
  EXPECT_EQ(wrongName.Kind(), FaultKind::CannotOpen);
  EXPECT_NE(std::string(wrongName.what()).find("does not match host name"), std::string::npos)
      << wrongName.what();
  EXPECT_NE(std::string(wrongName.what()).find(database), std::string::npos) << wrongName.what();
}

TEST_F(PostgresqlArchive, APasswordComesFromThePasswordFile) {
  const std::string secret(kSecret);
  // Roles belong to the whole server, not to one database, so this one may be left from an earlier
  // test. It is created only when missing, and its password is then set in either case.
  RunAsSuperuser(cluster, database,
                 "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'upo_pgpass') THEN "
                 "CREATE ROLE upo_pgpass LOGIN SUPERUSER; END IF; END $$; "
                 "ALTER ROLE upo_pgpass PASSWORD '" +
                     secret + "'");
  const std::string passfile = temp / "pgpass";
  std::ofstream(passfile) << "127.0.0.1:" << cluster.port << ":" << database << ":upo_pgpass:" << secret
                          << "\n";
  ::chmod(passfile.c_str(), 0600);

  // A passfile that does not exist keeps libpq from falling back to the .pgpass of whoever runs
  // the test. The message must still point the user to .pgpass.
  const ArchiveError withoutFile = FailureOf([&] { Open(Uri("upo_pgpass", "passfile=" + temp / "none")); });
  EXPECT_EQ(withoutFile.Kind(), FaultKind::CannotOpen);
  EXPECT_NE(std::string(withoutFile.what()).find(".pgpass"), std::string::npos) << withoutFile.what();
  const auto opened = Open(Uri("upo_pgpass", "passfile=" + passfile));
  archive::Recorder(*opened).Record(AskWithoutUpo("PW-1", "301"));
  EXPECT_EQ(Filings(*opened), 1u);
}

// The README's two roles: the owner makes the schema and changes it, an everyday role records.
TEST_F(PostgresqlArchive, AnEverydayRoleRecordsButOnlyTheOwnerMigrates) {
  // Role names are shared across the server, so they carry the database's name to avoid clashing
  // with another test's roles.
  const std::string owner = database + "_owner";
  const std::string clerk = database + "_clerk";
  // The owner needs the database itself to create a schema in it. Revoking CREATE on public leaves
  // the clerk no other schema to put tables in.
  RunAsSuperuser(cluster, database,
                 "CREATE ROLE " + owner + " LOGIN; CREATE ROLE " + clerk + " LOGIN; ALTER DATABASE " +
                     database + " OWNER TO " + owner + "; REVOKE CREATE ON SCHEMA public FROM PUBLIC");
  // SET ROLE comes first because default privileges apply to objects created later by the role
  // that set them. The tables the owner makes when migrating are then open to the clerk without
  // another GRANT. The clerk gets USAGE on the schema but not CREATE.
  RunAsSuperuser(
      cluster, database,
      "SET ROLE " + owner + "; CREATE SCHEMA upo_archive; GRANT USAGE ON SCHEMA upo_archive TO " + clerk +
          "; ALTER DEFAULT PRIVILEGES IN SCHEMA upo_archive GRANT SELECT, INSERT, UPDATE, DELETE ON "
          "TABLES TO " +
          clerk +
          "; ALTER DEFAULT PRIVILEGES IN SCHEMA upo_archive GRANT USAGE ON "
          "SEQUENCES TO " +
          clerk);

  // The schema exists but is still empty, and the clerk may not fill it. That is Refused, not
  // CannotOpen, and the message names the command the owner has to run.
  const ArchiveError notMigrated = FailureOf([&] { Open(Uri(clerk)); });
  EXPECT_EQ(notMigrated.Kind(), FaultKind::Refused);
  EXPECT_NE(std::string(notMigrated.what()).find("upo-archive migrate"), std::string::npos)
      << notMigrated.what();

  // Opening as the owner runs the schema steps up to the last released one. The archive is a
  // temporary, so its connection closes before the clerk's opens.
  EXPECT_EQ(Open(Uri(owner))->SchemaVersion(), archive::ReleasedSchemaSteps().back().toVersion);
  const auto opened = Open(Uri(clerk), OpenMode::MustExist);
  const std::string upo = ReceiptWith("ROLE-1", Entry{.nip = "1111111111"});
  archive::Recorder(*opened).Record(AskWithUpo("ROLE-1", upo));
  // The same receipt is recorded twice on purpose: the second must be recognised with the clerk's
  // rights and leave a single UPO.
  archive::Recorder(*opened).Record(AskWithUpo("ROLE-1", upo));
  EXPECT_EQ(archive::Catalogue(*opened).FindUpos("ROLE-1", {}, {}).size(), 1u);
  // Purging needs the DELETE right granted above. It reports 1 although two asks were recorded,
  // and no filing is left behind.
  EXPECT_EQ(archive::Upkeep(*opened).Purge({.nip = "1111111111"}), 1);
  EXPECT_EQ(Filings(*opened), 0u);
}

TEST_F(PostgresqlArchive, ANewerArchiveIsRefusedAndAMissingOneIsNotMade) {
  // The database is there but holds no schema. MustExist reports that and does not create one, so
  // the next open starts from nothing.
  const ArchiveError missing = FailureOf([&] { Open(Uri(), OpenMode::MustExist); });
  EXPECT_EQ(missing.Kind(), FaultKind::CannotOpen);
  EXPECT_NE(std::string(missing.what()).find("no archive there"), std::string::npos) << missing.what();

  // This builds the schema and closes the connection at once, so that the version can be changed
  // behind the archive's back.
  Open(Uri()).reset();
  // 99 plays a version written by a later program. Opening must stop there, since this program
  // cannot know what such a schema means.
  RunAsSuperuser(cluster, database, "UPDATE upo_archive.archive_schema SET version = 99");
  const ArchiveError newer = FailureOf([&] { Open(Uri(), OpenMode::MustExist); });
  EXPECT_EQ(newer.Kind(), FaultKind::Refused);
  EXPECT_NE(std::string(newer.what()).find("newer version"), std::string::npos) << newer.what();
}

TEST_F(PostgresqlArchive, AServerThatIsDownOrGoesAwayIsNamedByHostAndDatabase) {
  // A port nothing listens on: the test server's, once it is given up, would race; port 1 is
  // privileged and unused.
  const ArchiveError down = FailureOf([&] { Open("postgresql://upo_test@127.0.0.1:1/" + database); });
  EXPECT_EQ(down.Kind(), FaultKind::CannotOpen);
  EXPECT_NE(std::string(down.what()).find("database " + database + " on 127.0.0.1"), std::string::npos)
      << down.what();

  const auto opened = Open(Uri());
  archive::Recorder recorder(*opened);
  for (const char* refId : {"GONE-1", "GONE-2", "GONE-3"}) recorder.Record(AskWithoutUpo(refId, "301"));
  // This ends the other sessions on this database, the recorder's among them, and spares the one
  // running the statement, which would otherwise cut itself off before answering.
  RunAsSuperuser(
      cluster, database,
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
      "pid <> pg_backend_pid()");
  // The recorder still holds the ended session and learns of it only when it uses it. The loss
  // must surface as an ArchiveError naming the server, not as a raw libpq text.
  const ArchiveError gone = FailureOf([&] { recorder.Record(AskWithoutUpo("GONE-4", "301")); });
  EXPECT_EQ(gone.Kind(), FaultKind::CannotOpen);
  EXPECT_NE(std::string(gone.what()).find("database " + database + " on 127.0.0.1"), std::string::npos)
      << gone.what();
  EXPECT_NE(std::string(gone.what()).find("lost"), std::string::npos) << gone.what();
  // A fresh connection finds the three earlier filings, so each was committed on its own, and
  // GONE-4 left no trace.
  EXPECT_EQ(Filings(*Open(Uri(), OpenMode::MustExist)), 3u);
}

}  // namespace
