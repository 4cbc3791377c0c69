// upo-fetch recording into an archive: every ask with its UPO, "archived" in the JSON lines only
// then, and a UPO that could not be recorded still printed and saved.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "archive/core/archive.h"
#include "archive/core/catalogue.h"
#include "cli/archive_module.h"
#include "tests/cli/upo_fetch_fixture.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/sample_upo.h"

namespace {

using namespace upofetchtest;

// Reads the archive back through the same connection code the program has. It opens with MustExist
// because the archive has to come from the run under test.
std::vector<archive::FilingSummary> Filings(const std::string& file) {
  archive::Archive opened(
      cli::OpenArchiveConnection({archive::ArchiveKind::SqliteFile, file}, archive::OpenMode::MustExist));
  std::vector<archive::FilingSummary> filings;
  archive::Catalogue(opened).List({},
                                  [&](const archive::FilingSummary& filing) { filings.push_back(filing); });
  return filings;
}

class UpoFetchArchive : public UpoFetchTest {
 protected:
  // Built from the base fixture's dir, which is ready by then. No test creates the inner "archive"
  // folder: the first run has to make it along with the file.
  const std::string archiveFile = (dir / "archive" / "archive.sqlite").string();
};

TEST_F(UpoFetchArchive, RecordsEveryAskWithItsUpo) {
  // One UPO covering three documents, which is what the document count below checks.
  const std::string upo = testgw::CollectiveUpo(0, 3).text;
  // Replies are given in the order they are queued, so REF-1 gets the UPO and REF-2 the pending
  // status.
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(upo, 200, "OK")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer("", 301, "Dokument w trakcie przetwarzania")));
  const auto run =
      Fetch({"--archive", archiveFile, "--json", "--out-dir", (dir / "upo").string(), "REF-1", "REF-2"});
  // Both asks are recorded, yet the run fails because REF-2 has no UPO.
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const std::vector<nlohmann::json> lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["archived"], true);
  EXPECT_EQ(lines[1]["archived"], true);

  const std::vector<archive::FilingSummary> filings = Filings(archiveFile);
  ASSERT_EQ(filings.size(), 2u);
  // The filings are matched by reference number, so the test does not depend on the order in which
  // they are listed.
  const archive::FilingSummary& received = filings[0].refId == "REF-1" ? filings[0] : filings[1];
  const archive::FilingSummary& pending = filings[0].refId == "REF-1" ? filings[1] : filings[0];
  EXPECT_EQ(received.status, archive::FilingStatus::Received);
  EXPECT_EQ(received.gateway, gateway.Url());  // the endpoint asked instead of a listed gateway
  EXPECT_EQ(received.documents.size(), 3u);
  EXPECT_EQ(pending.status, archive::FilingStatus::Pending);
  EXPECT_EQ(pending.gatewayStatus, "301");
  // What is archived are the bytes "Save UPO" writes.
  archive::Archive opened(cli::OpenArchiveConnection({archive::ArchiveKind::SqliteFile, archiveFile},
                                                     archive::OpenMode::MustExist));
  // If no UPO is found, at(0) throws and the test fails, where indexing would be undefined.
  EXPECT_EQ(archive::Catalogue(opened).FindUpos("REF-1", {}, {}).at(0).bytes,
            ReadFile(dir / "upo" / "REF-1.xml"));
}

TEST_F(UpoFetchArchive, WithoutAnArchiveTheJsonLineIsAsBefore) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  const auto run = Fetch({"--json", "REF-1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The whole output is parsed as one document, so a second line would fail here too. The key must
  // be absent, not merely false.
  EXPECT_FALSE(nlohmann::json::parse(run.out).contains("archived"));
}

TEST_F(UpoFetchArchive, AUpoThatCannotBeRecordedIsStillPrintedAndSaved) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  // This run creates the archive and its tables; the trigger below needs the ask table to exist.
  ASSERT_EQ(Fetch({"--archive", archiveFile, "--json", "REF-0"}).exitCode, 0);
  // From now on the archive refuses every ask.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(archiveFile.c_str(), &db), SQLITE_OK);
  // The trigger is stored in the database file, so it also acts on the connection of the process
  // started later. RAISE(ABORT) makes the insert fail with the text 'refused'.
  ASSERT_EQ(
      sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE INSERT ON ask BEGIN SELECT RAISE(ABORT, 'refused'); END",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  // Closed before the next run, so that the test's own handle cannot be what gets in the program's
  // way.
  sqlite3_close(db);

  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  const fs::path out = dir / "upo.xml";
  const auto run = Fetch({"--archive", archiveFile, "--json", "--out", out.string(), "REF-1"});
  // The UPO arrived and was saved, but an ask that could not be recorded is enough to fail the
  // run.
  EXPECT_EQ(run.exitCode, 1);
  const nlohmann::json line = nlohmann::json::parse(run.out);
  EXPECT_EQ(line["upoReceived"], true);
  EXPECT_EQ(line["archived"], false);
  EXPECT_EQ(line["saved"], out.string());
  EXPECT_TRUE(fs::exists(out));
  EXPECT_NE(run.err.find("upo-fetch: REF-1: cannot record in the archive: "), std::string::npos) << run.err;
}

// A later ask that is recorded does not hide an earlier one of the same number that was not.
TEST_F(UpoFetchArchive, AnEarlierAskNotRecordedFailsTheRunThoughTheLastWasRecorded) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  // As in the test above, a first run makes the tables that the trigger is attached to.
  ASSERT_EQ(Fetch({"--archive", archiveFile, "--json", "REF-0"}).exitCode, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(archiveFile.c_str(), &db), SQLITE_OK);
  // Refuses just the asks the gateway answered with 301. The answer with status 200 passes, so one
  // run has both a refused and a recorded ask.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER refuse BEFORE INSERT ON ask WHEN NEW.gateway_status = '301' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  // With --wait the pending answer is followed by a second ask after 0.05 s, which takes the UPO.
  // The first ask is the one the trigger refuses.
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer("", 301, "Dokument w trakcie przetwarzania")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  const auto run = Fetch({"--archive", archiveFile, "--json", "--out", (dir / "upo.xml").string(), "--wait",
                          "5s", "--interval", "0.05s", "REF-1"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const nlohmann::json line = nlohmann::json::parse(run.out);
  EXPECT_EQ(line["upoReceived"], true);
  // The one JSON line tells of the last ask, which was recorded. The refused one shows in the exit
  // code and on standard error.
  EXPECT_EQ(line["archived"], true);
  EXPECT_NE(run.err.find("upo-fetch: REF-1: cannot record in the archive: "), std::string::npos) << run.err;
}

TEST_F(UpoFetchArchive, AnArchiveThatCannotBeUsedIsNamedAndNothingIsAsked) {
  const std::string notAnArchive = (dir / "notes.txt").string();
  std::ofstream(notAnArchive) << std::string(4096, 'x');
  fs::permissions(notAnArchive, fs::perms::owner_read | fs::perms::owner_write);
  const auto run = Fetch({"--archive", notAnArchive, "REF-1"});
  EXPECT_EQ(run.exitCode, 1);
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // message opens with these words.
  EXPECT_EQ(run.err.rfind("upo-fetch: " + notAnArchive + ": not an archive", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  // The archive is opened before the first ask, so a bad one costs no request.
  EXPECT_EQ(gateway.Connections(), 0);
}

}  // namespace
