// upo-fetch recording into an archive on PostgreSQL: a name holding a password never reaches the
// server or the output, and a batch that loses the server still prints and saves every UPO.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "archive/core/archive.h"
#include "archive/core/archive_error.h"
#include "archive/core/catalogue.h"
#include "cli/archive_module.h"
#include "tests/archive/postgresql_cluster.h"
#include "tests/cli/upo_fetch_fixture.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/sample_upo.h"

namespace {

using namespace upofetchtest;
using namespace std::chrono_literals;

constexpr std::string_view kSecret = "s3cr3t-Pa55";

TEST_F(UpoFetchTest, AnArchiveNameHoldingAPasswordIsAUsageErrorAndIsNotRepeated) {
  const auto run =
      Fetch({"--archive", "postgresql://anna:" + std::string(kSecret) + "@db.biuro.example/upo", "REF-1"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ((run.out + run.err).find(kSecret), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(".pgpass"), std::string::npos) << run.err;
  EXPECT_EQ(gateway.Connections(), 0);
}

TEST_F(UpoFetchTest, ABatchThatLosesTheArchiveServerStillPrintsAndSavesItsUposAndExitsOne) {
  std::string why;
  const std::optional<archivetest::TestCluster> cluster = archivetest::RunningCluster(why);
  if (!cluster) {
    if (archivetest::PostgresqlRequired()) FAIL() << why;
    GTEST_SKIP() << why;
  }
  const std::string database = archivetest::DatabaseFor(*cluster, dir.string());
  const std::string uri = archivetest::ClusterUri(*cluster, database);
  for (int i = 1; i <= 3; ++i) {
    testgw::Reaction reply = Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK"));
    // Time for the server to lose its session while the second ask waits for its answer.
    if (i == 2) reply.delay = 1500ms;
    gateway.Enqueue(std::move(reply));
  }
  const archive::ArchiveName name{archive::ArchiveKind::Postgresql, uri};
  const auto firstAskCommitted = [&] {
    try {
      archive::Archive opened(cli::OpenArchiveConnection(name, archive::OpenMode::MustExist));
      return !archive::Catalogue(opened).FindUpos("REF-1", {}, {}).empty();
    } catch (const archive::ArchiveError&) {
      return false;  // not made yet
    }
  };
  std::thread cut([&] {
    // Bounded: a few seconds at most. The server goes away once the first ask is committed, while
    // the second waits for its answer.
    for (int poll = 0; poll < 500 && !(gateway.Requests().size() >= 2 && firstAskCommitted()); ++poll)
      std::this_thread::sleep_for(10ms);
    archivetest::RunAsSuperuser(*cluster, database,
                                "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                                "current_database() AND pid <> pg_backend_pid()");
  });
  const auto run =
      Fetch({"--archive", uri, "--json", "--out-dir", (dir / "upo").string(), "REF-1", "REF-2", "REF-3"});
  cut.join();
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const std::vector<nlohmann::json> lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0]["archived"], true);
  for (const std::string refId : {"REF-1", "REF-2", "REF-3"})
    EXPECT_TRUE(fs::exists(dir / "upo" / (refId + ".xml")));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["upoReceived"], true) << i;
    EXPECT_EQ(lines[i]["archived"], false) << i;
  }
  EXPECT_NE(run.err.find("REF-2: cannot record in the archive: database " + database + " on 127.0.0.1"),
            std::string::npos)
      << run.err;

  // What was committed before the server went away is there.
  archive::Archive opened(cli::OpenArchiveConnection(name, archive::OpenMode::MustExist));
  EXPECT_EQ(archive::Catalogue(opened).FindUpos("REF-1", {}, {}).size(), 1u);
}

}  // namespace
