// upo-archive run as a process over an archive that upo-fetch filled, or that it imported into.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/upo_digest/sha256_hex.h"
#include "archive/core/stored_bytes.h"
#include "tests/support/file_bytes.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/process_runner.h"
#include "tests/support/sample_upo.h"
#include "tests/support/signed_upo.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_gateway.h"

namespace {

namespace fs = std::filesystem;
using testgw::Reaction;

// Runs both programs as child processes over one archive file: Fetch fills it from the test
// gateway, Archive works on what it holds. Each test gets its own gateway and folder, and the
// archive file does not exist until a command makes it.
class UpoArchive : public testing::Test {
 protected:
  // The option goes in front, so callers pass just the command and its own arguments. `args` is a
  // copy, so the caller's list is not changed.
  testproc::ProcessResult Archive(std::vector<std::string> args) {
    args.insert(args.begin(), {"--archive", archiveFile});
    return testproc::Run(UPO_ARCHIVE_PATH, args);
  }
  testproc::ProcessResult Fetch(std::vector<std::string> args) {
    // The test root certificate is passed so that upo-fetch accepts the gateway's own.
    args.insert(args.begin(), {"--archive", archiveFile, "--url", gateway.Url(), "--cafile",
                               testgw::TestPki::Get().rootCaFile});
    return testproc::Run(UPO_FETCH_PATH, args);
  }
  // Expects one JSON value on each line. A line that does not parse, even an empty one, throws and
  // so fails the test.
  std::vector<nlohmann::json> JsonLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  // The one stored UPO's bytes replaced behind the archive's back, and its hash when given.
  void StoreBytes(const std::string& bytes, const std::optional<std::string>& sha256) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(archiveFile.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* update = nullptr;
    // There is no WHERE, so every stored UPO is changed; the caller must have exactly one. A
    // parameter left unbound is NULL in SQLite, and coalesce then keeps the old hash.
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE upo SET deflated = ?1, size = ?2, sha256 = coalesce(?3, sha256)",
                                 -1, &update, nullptr),
              SQLITE_OK);
    // Deflated as the archive stores it, with `size` the length before deflating, so the row stays
    // readable and only the hash or the signature can give the change away.
    const std::string deflated = archive::Deflated(bytes);
    sqlite3_bind_blob(update, 1, deflated.data(), static_cast<int>(deflated.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(update, 2, static_cast<sqlite3_int64>(bytes.size()));
    if (sha256) sqlite3_bind_text(update, 3, sha256->c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(update), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(update);
    sqlite3_close(db);
  }
  // Makes missing parent folders, so a name such as in/2024/03/a.xml works, and writes in binary
  // so that signed bytes stay as they are. Returns the full path.
  std::string Write(const std::string& name, const std::string& content) {
    const fs::path path = temp.Path() / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  testgw::TestGateway gateway;
  // Must stand before `archiveFile`, which is built from it.
  testgw::TempFolder temp{"upo-archive-test"};
  const std::string archiveFile = temp / "archive/archive.sqlite";
};

TEST_F(UpoArchive, ImportsFoldersAndListsShowsAndChecksWhatItHolds) {
  const std::string signedUpo = testgw::UpoSigningPki::Get().SignedUpo();
  // Two files with the same bytes: whichever is read first is imported, and the other counts as
  // already archived.
  Write("in/2024/03/a.xml", signedUpo);
  Write("in/2024/03/copy-of-a.xml", signedUpo);
  Write("in/notes.txt", "no UPO here");
  Write("in/2024/b.xml", testgw::CollectiveUpo(0, 4).text);
  const auto imported = Archive({"import", (temp.Path() / "in").string()});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  // Four files were written: one of the two equal ones and b.xml make the 2 imported, the other
  // equal one the 1 already archived, and notes.txt the 1 that is no UPO. Skipping a file does not
  // turn the exit code into an error.
  EXPECT_EQ(imported.out, "imported 2, already archived 1, not a UPO 1, unreadable 0\n");
  EXPECT_NE(imported.err.find("notes.txt: skipped, not a UPO"), std::string::npos) << imported.err;

  const auto listed = Archive({"list", "--json"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  const std::vector<nlohmann::json> lines = JsonLines(listed.out);
  ASSERT_EQ(lines.size(), 2u);
  // The keys must be present even where the value is null, so that a reader of the JSON can rely
  // on them. An imported UPO was not asked for, hence the null askedAt, and its signature has not
  // been checked yet.
  for (const nlohmann::json& line : lines) {
    for (const char* key : {"refId", "gateway", "status", "statusOpis", "upoReceived", "askedAt", "sha256",
                            "signature", "documents"}) {
      EXPECT_TRUE(line.contains(key)) << key;
    }
    EXPECT_EQ(line["gateway"], "unknown");
    EXPECT_EQ(line["status"], "received");
    EXPECT_TRUE(line["askedAt"].is_null());
    EXPECT_TRUE(line["signature"].is_null());
  }
  // Picked by reference number, so the test does not depend on the order of the list.
  const nlohmann::json& collective =
      lines[0]["refId"] == "4f1e9c2ab7d3086e5c21f0a9b8e7d6c5" ? lines[0] : lines[1];
  ASSERT_EQ(collective["documents"].size(), 4u);
  for (const char* key : {"nip", "form", "year", "documentRefId", "receivedAt", "officeCode"}) {
    EXPECT_TRUE(collective["documents"][0].contains(key)) << key;
  }
  // Taken from the last of the four documents, so the filter has to look beyond the first one.
  const std::string nip = collective["documents"][3]["nip"];
  const auto byNip = Archive({"list", "--nip", nip});
  // Searching backwards from position 0 can only match at the start, so this asks whether the
  // output begins with the text.
  EXPECT_EQ(byNip.out.rfind("4f1e9c2ab7d3086e5c21f0a9b8e7d6c5\tunknown\treceived\t", 0), 0u) << byNip.out;

  const auto shown = Archive({"show", "0f3a9c5e7d2b4a6c8e1f0a2b3c4d5e6f"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  // The output is the stored receipt and nothing more; even an added line break would spoil the
  // signed bytes.
  EXPECT_EQ(shown.out, signedUpo);

  const auto verified = Archive({"verify", "0f3a9c5e7d2b4a6c8e1f0a2b3c4d5e6f"});
  EXPECT_EQ(verified.exitCode, 0) << verified.err;
  EXPECT_EQ(verified.out, "checked 1 UPO: all sound\n");
  // verify also stores its verdict: the signature that was null in the first listing now says
  // whether it is valid and who signed.
  const auto afterCheck = JsonLines(Archive({"list", "--json"}).out);
  const nlohmann::json& checked =
      afterCheck[0]["refId"] == "0f3a9c5e7d2b4a6c8e1f0a2b3c4d5e6f" ? afterCheck[0] : afterCheck[1];
  EXPECT_EQ(checked["signature"]["valid"], true);
  EXPECT_EQ(checked["signature"]["signer"], testgw::kUpoSignerSubject);
}

TEST_F(UpoArchive, VerifyNamesCorruptionAndTampering) {
  const std::string signedUpo = testgw::UpoSigningPki::Get().SignedUpo();
  Write("a.xml", signedUpo);
  ASSERT_EQ(Archive({"import", temp / "a.xml"}).exitCode, 0);
  std::string changed = signedUpo;
  const std::size_t at = changed.find("Ministerstwo Finansów<");
  ASSERT_NE(at, std::string::npos);
  // One letter for another, Ministerstwo to Ninisterstwo, keeps the length and leaves the XML well
  // formed, so only the hash and the signature can notice.
  changed[at] = 'N';

  // Corrupted: the bytes no longer match their hash.
  StoreBytes(changed, std::nullopt);
  const auto corrupted = Archive({"verify"});
  EXPECT_EQ(corrupted.exitCode, 1);
  EXPECT_NE(corrupted.err.find("no longer matches its SHA-256: it is corrupted"), std::string::npos)
      << corrupted.err;
  // Tampered: bytes and hash agree, the signature does not.
  StoreBytes(changed, app::Sha256Hex(changed));
  const auto tampered = Archive({"verify"});
  EXPECT_EQ(tampered.exitCode, 1);
  EXPECT_NE(tampered.err.find("signature NOT valid"), std::string::npos) << tampered.err;
  // A failed check is stored as false, which differs from the null of a signature that was not
  // checked.
  const auto listed = JsonLines(Archive({"list", "--json"}).out);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["signature"]["valid"], false);
}

TEST_F(UpoArchive, ShowAsksToChooseWhenSeveralUposMatch) {
  // The two answers carry different receipts and are taken in the order queued: pl gets the first,
  // en the second. The archive then holds two UPOs under one reference number.
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(3000), 200, "OK")));
  ASSERT_EQ(Fetch({"--lang", "pl", "--out", temp / "pl.xml", "REF-1"}).exitCode, 0);
  ASSERT_EQ(Fetch({"--lang", "en", "--out", temp / "en.xml", "REF-1"}).exitCode, 0);
  const auto ambiguous = Archive({"show", "REF-1"});
  EXPECT_EQ(ambiguous.exitCode, 1);
  // An ambiguous request must fail and name the options that narrow it, not pick one of the two.
  EXPECT_NE(ambiguous.err.find("2 UPOs match"), std::string::npos) << ambiguous.err;
  EXPECT_NE(ambiguous.err.find("--gateway and --language"), std::string::npos) << ambiguous.err;
  // The language alone is enough here, as both receipts came from the same gateway.
  const auto english = Archive({"show", "REF-1", "--language", "en"});
  ASSERT_EQ(english.exitCode, 0) << english.err;
  EXPECT_EQ(english.out, testgw::ReadFileBytes(temp / "en.xml"));
  const auto pdf = Archive({"pdf", "REF-1", "--language", "pl", "--out", temp / "r.pdf"});
  ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
  EXPECT_EQ(testgw::ReadFileBytes(temp / "r.pdf").rfind("%PDF", 0), 0u);
}

// As upo-fetch does, the PDF says on standard error what it had to cut, naming the tool.
TEST_F(UpoArchive, PdfSaysWhatItCut) {
  // One value of 60000 digits, far more than the PDF prints of a single value.
  const std::string longUpo = "<Potwierdzenie><Uwagi>" + std::string(60000, '7') + "</Uwagi></Potwierdzenie>";
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(longUpo, 200, "OK")));
  ASSERT_EQ(Fetch({"--out", temp / "long.xml", "LONG"}).exitCode, 0);
  const auto pdf = Archive({"pdf", "LONG", "--out", temp / "long.pdf"});
  ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
  // Compares the whole message, so the tool's name, the reference number and the singular for one
  // value are all fixed. The exit code above is still 0: a cut is a notice, not a failure.
  EXPECT_EQ(pdf.err,
            "upo-archive: LONG: the PDF cuts 1 value too long to print (each cut says how many characters it "
            "leaves out)\n");
}

TEST_F(UpoArchive, RefreshAsksAgainForWhatIsPendingAndHoldsItsLock) {
  // Answers go out in the order queued, so P-1 is left pending (301) and F-1 is rejected (400).
  // With neither receipt delivered, Fetch ends with 1.
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer("", 301, "Dokument w trakcie przetwarzania")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer("", 400, "Odrzucony")));
  ASSERT_EQ(Fetch({"--road", "soap", "P-1", "F-1"}).exitCode, 1);

  // Another refresh holds the lock: nothing is asked.
  {
    // flock belongs to the open file, so a lock held here shuts out another process that opens the
    // same path. Closing the descriptor at the end of the block lets it go.
    const int held = ::open((archiveFile + ".refresh.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto blocked = Archive({"refresh", "--cafile", testgw::TestPki::Get().rootCaFile});
    // Finding the lock taken is no error: the command says so and ends with 0.
    EXPECT_EQ(blocked.exitCode, 0);
    EXPECT_NE(blocked.err.find("another refresh"), std::string::npos) << blocked.err;
    ::close(held);
  }
  // Counted just before the real refresh, so that only its own connections are compared.
  const int connectionsBefore = gateway.Connections();
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  // No URL is given, yet the request reaches the test gateway: the address comes from what the
  // archive recorded when P-1 was fetched.
  const auto refreshed = Archive({"refresh", "--cafile", testgw::TestPki::Get().rootCaFile});
  ASSERT_EQ(refreshed.exitCode, 0) << refreshed.err;
  EXPECT_EQ(refreshed.out, "P-1\t200\tOK\n");
  // Exactly one new connection: the pending P-1 is asked for again, the rejected F-1 is not.
  EXPECT_EQ(gateway.Connections(), connectionsBefore + 1);
  const auto received = Archive({"list", "--status", "received"});
  EXPECT_EQ(received.out.rfind("P-1\t", 0), 0u) << received.out;
  EXPECT_EQ(Archive({"list", "--status", "pending"}).out, "");
}

TEST_F(UpoArchive, ReportsBacksUpAndPurges) {
  // One filing that holds three documents; the counts below depend on this.
  Write("in/b.xml", testgw::CollectiveUpo(0, 3).text);
  ASSERT_EQ(Archive({"import", temp / "in"}).exitCode, 0);
  const auto report = Archive({"report", "--by", "nip,month", "--csv"});
  ASSERT_EQ(report.exitCode, 0) << report.err;
  EXPECT_EQ(report.out.rfind("nip,month,received,pending,failed\n", 0), 0u);
  // Four line breaks are the header and three rows, one for each document's NIP in that month.
  EXPECT_EQ(std::count(report.out.begin(), report.out.end(), '\n'), 4) << report.out;
  EXPECT_NE(report.out.find(",2024-04,1,0,0\n"), std::string::npos) << report.out;

  const std::string copy = temp / "copy.sqlite";
  ASSERT_EQ(Archive({"backup", copy}).exitCode, 0);
  EXPECT_EQ(static_cast<unsigned>(fs::status(copy).permissions()) & 0777u, 0600u);
  // Run directly, because Archive would put the fixture's own file in front. The copy must list
  // the same as the original.
  const auto fromCopy = testproc::Run(UPO_ARCHIVE_PATH, {"--archive", copy, "list"});
  EXPECT_EQ(fromCopy.out, Archive({"list"}).out);
  EXPECT_EQ(Archive({"backup", copy}).exitCode, 1);  // never over an existing file

  const auto purged = Archive({"purge", "--before", "2030"});
  ASSERT_EQ(purged.exitCode, 0) << purged.err;
  // Counts filings, not documents: the three documents went with their one filing.
  EXPECT_EQ(purged.out, "purged 1 filing\n");
  EXPECT_EQ(Archive({"list"}).out, "");
}

// Two batches writing at once, each its own process, wait for each other and lose nothing.
TEST_F(UpoArchive, TwoImportsAtOnceLoseNothing) {
  constexpr int kFilesEach = 300;
  for (const std::string batch : {"one", "two"}) {
    for (int i = 0; i < kFilesEach; ++i) {
      std::string upo = testgw::SampleUpo();
      const std::string refId = batch + "-" + std::to_string(i);
      // Replaces the sample's 32-character reference number with one such as one-17, so each file
      // is a filing of its own and none counts as already archived by mistake.
      upo.replace(upo.find("0f3a9c5e7d2b4a6c8e1f0a2b3c4d5e6f"), 32, refId);
      Write(batch + "/" + refId + ".xml", upo);
    }
  }
  // The archive exists before both processes start, so the race is about writing and not about who
  // creates the file. one-0 is imported again below and must still be listed once.
  ASSERT_EQ(Archive({"import", temp / "one/one-0.xml"}).exitCode, 0);  // made before the race
  testproc::ProcessResult results[2];
  // Each run fills its own slot of `results`, and the join comes before either is read, so the
  // threads share no result while both work.
  std::thread other([&] { results[1] = Archive({"import", temp / "two"}); });
  results[0] = Archive({"import", temp / "one"});
  other.join();
  EXPECT_EQ(results[0].exitCode, 0) << results[0].err;
  EXPECT_EQ(results[1].exitCode, 0) << results[1].err;
  const std::string listed = Archive({"list"}).out;
  // Two batches of 300 must give 600 lines; a lost write would make it fewer, one-0 stored twice
  // would make it more.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2 * kFilesEach);
}

TEST_F(UpoArchive, UsageErrorsEndWithTwoAndAnUnusableArchiveWithOne) {
  // Run without an archive name, since the arguments themselves must be refused. A bare purge is
  // among them: without a filter it is an error and does not delete everything. The last case has
  // no arguments, hence the check for empty in the message.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"list", "--from", "2024-13"},
                                             {"list", "--from", "yesterday"},
                                             {"list", "--year", "23"},
                                             {"list", "--status", "lost"},
                                             {"purge"},
                                             {"show"},
                                             {"report", "--by", "nip"},
                                             {"shred"},
                                             {}}) {
    const auto run = testproc::Run(UPO_ARCHIVE_PATH, args);
    EXPECT_EQ(run.exitCode, 2) << (args.empty() ? "" : args[0]) << run.err;
  }
  // The command is well formed but the file is missing, which gives 1 instead of 2.
  const auto missing = Archive({"list"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "upo-archive: " + archiveFile + ": no archive there\n");
  // A command that reads must not leave an empty archive behind at a mistyped path.
  EXPECT_FALSE(fs::exists(archiveFile));
}

TEST_F(UpoArchive, MigrateMakesTheArchiveAndSaysWhereItStands) {
  // Unlike list, migrate makes the archive when there is none.
  const auto made = Archive({"migrate"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // The number is written out, so this line has to change whenever a new schema step is released.
  EXPECT_EQ(made.out, archiveFile + " is at schema version 2\n");
  EXPECT_EQ(Archive({"list"}).exitCode, 0);
}

// Wherever the name comes from: a password there would show in `ps` or sit in a file.
TEST_F(UpoArchive, AnArchiveNameHoldingAPasswordIsAUsageErrorAndIsNotRepeated) {
  // Kept apart from the URI so that the output can be searched for the password alone.
  const std::string secret = "s3cr3t-Pa55";
  const std::string uri = "postgresql://anna:" + secret + "@db.biuro.example/upo";
  const auto given = testproc::Run(UPO_ARCHIVE_PATH, {"--archive", uri, "list"});
  ::setenv("UPO_ARCHIVE", (uri + "?sslmode=verify-full").c_str(), 1);
  // This time the name comes from the environment, which the child process inherits. The variable
  // is unset right after the run so that later tests do not see it.
  const auto fromVariable = testproc::Run(UPO_ARCHIVE_PATH, {"migrate"});
  ::unsetenv("UPO_ARCHIVE");
  for (const testproc::ProcessResult& run : {given, fromVariable}) {
    EXPECT_EQ(run.exitCode, 2) << run.err;
    // Both streams are searched, since an error text that repeats the name would give the password
    // away.
    EXPECT_EQ((run.out + run.err).find(secret), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(".pgpass"), std::string::npos) << run.err;
  }
}

}  // namespace
