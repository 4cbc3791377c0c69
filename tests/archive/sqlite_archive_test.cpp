// What only an archive in an SQLite file has: its file's rights, refusals, migrations over
// fixture archives of every older version, backups and the purged file.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/core/archive_error.h"
#include "archive/core/catalogue.h"
#include "archive/core/filing_table.h"
#include "archive/core/recorder.h"
#include "archive/core/recording_queue.h"
#include "archive/core/schema_steps.h"
#include "archive/core/upkeep.h"
#include "archive/sqlite/network_file_system.h"
#include "archive/sqlite/sqlite_connection.h"
#include "tests/archive/ask_records.h"
#include "tests/archive/receipt_samples.h"
#include "tests/archive/sqlite_file_sql.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using archive::ArchiveError;
using archive::FaultKind;
using archive::OpenMode;
using archive::sqlite::OpenSqliteArchive;
using namespace archivetest;

// Opening also migrates: the archive is brought up to the last of `steps`. By default these are
// the released ones; a longer list makes the same file look old, which is how the migration tests
// get a step to run.
std::unique_ptr<archive::Archive> OpenArchive(
    const std::string& file, OpenMode mode = OpenMode::CreateIfMissing,
    std::span<const archive::SchemaStep> steps = archive::ReleasedSchemaSteps()) {
  return std::make_unique<archive::Archive>(OpenSqliteArchive(file, mode), steps);
}

// The mask keeps the nine read, write and execute bits, so results compare directly with octal
// values such as 0600. A symbolic link is followed to its target.
unsigned ModeOf(const std::string& path) {
  return static_cast<unsigned>(fs::status(path).permissions()) & 0777u;
}

// Runs `sql` on `file` with SQLite itself, as another program (or an older version) would.
FaultKind FaultOf(const std::function<void()>& work) {
  // Only ArchiveError is caught; another exception leaves this function and fails the test by
  // itself.
  try {
    work();
  } catch (const ArchiveError& error) {
    return error.Kind();
  }
  // ADD_FAILURE does not end the function, so a kind must still be returned after it.
  ADD_FAILURE() << "no ArchiveError";
  return FaultKind::Other;
}

// Collects what the catalogue hands to the callback, in the catalogue's own order, with no filter
// set.
std::vector<archive::FilingSummary> ListAll(archive::Archive& opened) {
  std::vector<archive::FilingSummary> filings;
  archive::Catalogue(opened).List({},
                                  [&](const archive::FilingSummary& filing) { filings.push_back(filing); });
  return filings;
}

class SqliteArchive : public testing::Test {
 protected:
  // Must be declared before `file`, whose initializer uses it: members are initialized in the
  // order of their declaration.
  testgw::TempFolder temp{"sqlite-archive-test"};
  const std::string file = temp / "data/requestupo/archive.sqlite";
};

TEST_F(SqliteArchive, OnlyItsOwnerCanReachTheFolderTheFileAndItsLogs) {
  ::umask(0);  // the modes come from the archive, not from a careful umask
  // With the mask at 0 nothing is taken off the modes asked for, so a folder made with 0777 would
  // show up as 0777 below.
  const auto opened = OpenArchive(file);
  archive::Recorder(*opened).Record(AskWithUpo("REF", ReceiptWith("REF")));
  ::umask(022);
  EXPECT_EQ(ModeOf(temp / "data/requestupo"), 0700u);
  EXPECT_EQ(ModeOf(temp / "data"), 0700u);
  // `opened` must still be alive here, because SQLite normally deletes -wal and -shm when the last
  // connection closes. The record made above gives the log something to hold.
  for (const std::string suffix : {"", "-wal", "-shm"}) {
    ASSERT_TRUE(fs::exists(file + suffix)) << suffix;
    EXPECT_EQ(ModeOf(file + suffix), 0600u) << suffix;
  }
}

TEST_F(SqliteArchive, RefusesFilesOthersCanWriteAndLinks) {
  // The reset closes the archive at once and leaves a sound file on disk, which the cases below
  // then spoil one at a time.
  OpenArchive(file).reset();
  const std::string link = temp / "link.sqlite";
  fs::create_symlink(file, link);
  // The target still has its proper rights at this point, so the refusal can only come from the
  // link.
  EXPECT_EQ(FaultOf([&] { OpenArchive(link, OpenMode::MustExist); }), FaultKind::Refused) << "link";
  // Write access for the group alone (0620), for others alone (0602) and for both (0666): either
  // bit is enough to refuse.
  for (const unsigned mode : {0620u, 0602u, 0666u}) {
    fs::permissions(file, static_cast<fs::perms>(mode));
    EXPECT_EQ(FaultOf([&] { OpenArchive(file, OpenMode::MustExist); }), FaultKind::Refused)
        << std::oct << mode;
  }
  // Back to rights that are accepted, so that the last refusal can only be due to the -wal file.
  fs::permissions(file, static_cast<fs::perms>(0600));
  std::ofstream(file + "-wal").flush();
  fs::permissions(file + "-wal", static_cast<fs::perms>(0666));
  EXPECT_EQ(FaultOf([&] { OpenArchive(file, OpenMode::MustExist); }), FaultKind::Refused) << "-wal";
}

TEST_F(SqliteArchive, SaysWhatIsWrongWithAFileItCannotUse) {
  struct Case {
    const char* name;
    std::string content;  // none: no file
    FaultKind expected;
  };
  // How `content` is used depends on the name: NoDatabase writes it as raw bytes, OtherDatabase
  // runs it as SQL, and Missing makes no file at all. A real database without the archive's tables
  // counts as NotAnArchive, just as plain bytes do.
  const std::array<Case, 3> cases = {{
      {"Missing", "", FaultKind::CannotOpen},
      {"NoDatabase", std::string(4096, 'x'), FaultKind::NotAnArchive},
      {"OtherDatabase", "CREATE TABLE notes (text TEXT)", FaultKind::NotAnArchive},
  }};
  for (const Case& entry : cases) {
    const std::string path = temp / (std::string(entry.name) + ".sqlite");
    if (std::string_view(entry.name) == "NoDatabase") std::ofstream(path) << entry.content;
    if (std::string_view(entry.name) == "OtherDatabase") RunSql(path, entry.content);
    // Rules out a refusal over the file's rights, whatever the umask, so that the content decides
    // the outcome.
    if (fs::exists(path)) fs::permissions(path, static_cast<fs::perms>(0600));
    try {
      OpenArchive(path, OpenMode::MustExist);
      ADD_FAILURE() << entry.name << " opened";
    } catch (const ArchiveError& error) {
      EXPECT_EQ(error.Kind(), entry.expected) << entry.name << ": " << error.what();
      // The message must name the path, or a user with several archives could not tell which one
      // failed.
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
  }
}

TEST_F(SqliteArchive, DamageIsFoundByTheCheckOrWhenOpened) {
  {
    // The inner scope closes the archive before its bytes are read; on the last close SQLite moves
    // what is still in the log into the main file.
    const auto opened = OpenArchive(file);
    archive::Recorder recorder(*opened);
    for (int i = 0; i < 200; ++i)
      recorder.Record(AskWithUpo("D" + std::to_string(i), ReceiptWith("D" + std::to_string(i))));
  }
  std::string bytes = testgw::ReadFileBytes(file);
  // More than 131072 bytes are needed so that the loop below, which starts at 32768 and goes on in
  // steps of 16384, damages at least seven places. The first 32768 bytes stay whole.
  ASSERT_GT(bytes.size(), 8u * 16384u);
  for (std::size_t at = 2 * 16384; at < bytes.size(); at += 16384)
    bytes.replace(at, 64, std::string(64, '\x5A'));
  // Truncating keeps the existing file and its rights, so the next opening is not refused over its
  // mode.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  // Either outcome passes: the opening or the check throws Corrupt, or the check lists problems.
  // Only an archive that opens and reports nothing wrong, or another kind of fault, fails the
  // test.
  try {
    const auto opened = OpenArchive(file, OpenMode::MustExist);
    EXPECT_FALSE(archive::Upkeep(*opened).IntegrityProblems().empty());
  } catch (const ArchiveError& error) {
    EXPECT_EQ(error.Kind(), FaultKind::Corrupt) << error.what();
  }
}

TEST(NetworkFileSystem, TellsNetworkFileSystemsFromLocalOnes) {
  struct Case {
    const char* name;
    // Wide and unsigned, so 0xFF534D42 stays 4283649346 and does not turn negative as it would in
    // a signed 32-bit integer.
    std::uint64_t magic;
    bool network;
  };
  // The 9P and tmpfs numbers differ only in their last digit, 7 against 4, yet one is a network
  // file system and the other is not, so the whole number has to be compared.
  const Case cases[] = {
      {"NFS", 0x6969, true},      {"CIFS", 0xFF534D42, true},     {"SMB2", 0xFE534D42, true},
      {"SMB", 0x517B, true},      {"9P", 0x01021997, true},       {"Ceph", 0x00C36400, true},
      {"ext4", 0xEF53, false},    {"tmpfs", 0x01021994, false},   {"btrfs", 0x9123683E, false},
      {"XFS", 0x58465342, false}, {"overlay", 0x794C7630, false},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(archive::sqlite::IsNetworkFileSystem(entry.magic), entry.network) << entry.name;
  }
}

// Every fixture is an archive as an older version left it: it opens, comes up to date, and
// keeps what it held.
TEST_F(SqliteArchive, OpensArchivesOfEveryOlderVersion) {
  int fixtures = 0;
  for (const auto& entry : fs::directory_iterator(ARCHIVE_FIXTURES)) {
    if (entry.path().extension() != ".sql") continue;
    ++fixtures;
    const std::string name = entry.path().stem().string();
    const std::string path = temp / (name + ".sqlite");
    // Each fixture is SQL text, rebuilt as a database in the temporary folder, so migrating it
    // leaves the fixture itself unchanged.
    RunSql(path, testgw::ReadFileBytes(entry.path().string()));
    fs::permissions(path, static_cast<fs::perms>(0600));
    const auto opened = OpenArchive(path, OpenMode::MustExist);
    // Opening alone must have run the missing steps; nothing here asks for a migration.
    EXPECT_EQ(opened->SchemaVersion(), archive::ReleasedSchemaSteps().back().toVersion) << name;
    const std::vector<archive::FilingSummary> filings = ListAll(*opened);
    // Must be an ASSERT: the indexes below are valid only when there are exactly two filings.
    ASSERT_EQ(filings.size(), 2u) << name;
    EXPECT_EQ(filings[0].refId, "FIXTURE-V1-PENDING");
    EXPECT_EQ(filings[0].status, archive::FilingStatus::Pending);
    EXPECT_EQ(filings[1].status, archive::FilingStatus::Received);
    ASSERT_EQ(filings[1].documents.size(), 1u);
    EXPECT_EQ(filings[1].documents[0].nip, "5260001246");
    // The receipt lies beside the fixture under the same stem, and the stored copy must match it
    // byte for byte after the migration.
    const std::string upo =
        testgw::ReadFileBytes((fs::path(ARCHIVE_FIXTURES) / (name + ".upo.xml")).string());
    EXPECT_EQ(archive::Catalogue(*opened).FindUpos("FIXTURE-V1", "mf", "pl").at(0).bytes, upo);
    EXPECT_TRUE(archive::Upkeep(*opened).IntegrityProblems().empty());
    // What the window's table reads from the filing itself is there for what the archive held.
    archive::FilingTable table(*opened);
    const std::vector<archive::FilingRow> rows =
        table.Page({}, {archive::FilingColumn::RefId, false}, std::nullopt, 10);
    // Here FIXTURE-V1 comes first, the reverse of the catalogue's list above: the rows are sorted
    // by reference number, and a prefix sorts before the longer FIXTURE-V1-PENDING.
    ASSERT_EQ(rows.size(), 2u) << name;
    EXPECT_EQ(rows[0].refId, "FIXTURE-V1");
    EXPECT_EQ(rows[0].nip, "5260001246");
    EXPECT_EQ(rows[0].form, "PIT-37");
    EXPECT_EQ(rows[0].year, "2023");
    EXPECT_EQ(rows[0].receivedOn, "2024-04-12T09:41:33.120+02:00");
    EXPECT_EQ(rows[0].verdict, archive::VerdictCode::OwnCertificate);
    // The pending filing has no receipt to take a NIP from, so its cell is empty.
    EXPECT_EQ(rows[1].nip, "");
    EXPECT_EQ(rows[1].lastAsked, 1712907800000);
    const std::vector<archive::FilingRow> found =
        table.Page({.search = "Warszawa-"}, {archive::FilingColumn::RefId, false}, std::nullopt, 10);
    ASSERT_EQ(found.size(), 1u) << name;
    EXPECT_EQ(found[0].refId, "FIXTURE-V1");
  }
  // Guards the loop itself: an empty folder would otherwise pass. It also makes a newly released
  // step call for a new fixture; at schema version 2, for example, at least two are needed.
  EXPECT_GE(fixtures, archive::ReleasedSchemaSteps().back().toVersion);
}

// A step after the released ones, as a later version would bring.
std::vector<archive::SchemaStep> WithNextStep(std::string_view sql) {
  // Works on a copy, so the released steps stay as they are for the other openings.
  std::vector<archive::SchemaStep> steps(archive::ReleasedSchemaSteps().begin(),
                                         archive::ReleasedSchemaSteps().end());
  // One past the last released number: after version 2 the added step leads to 3.
  steps.push_back({steps.back().toVersion + 1, sql, {}});
  return steps;
}

TEST_F(SqliteArchive, AMigrationIsBackedUpFirstAndTakesEachStepWhole) {
  // Leaves an archive that is up to date, so that the extra step is the only one left to run.
  OpenArchive(file).reset();
  const int released = archive::ReleasedSchemaSteps().back().toVersion;

  // The first statement is good and the second fails, so a step that was not taken whole would
  // leave the column `note` behind.
  const auto failing = WithNextStep("ALTER TABLE filing ADD COLUMN note TEXT; SELECT * FROM no_such_table");
  try {
    OpenArchive(file, OpenMode::MustExist, failing);
    ADD_FAILURE() << "a failing step passed";
  } catch (const ArchiveError& error) {
    EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
  }
  // Opening with the released steps alone shows that the version did not move either. There is
  // nothing to migrate, so this opening adds no backup to the count below.
  EXPECT_EQ(OpenArchive(file, OpenMode::MustExist)->SchemaVersion(), released);

  // Adds the same column again, which SQLite would refuse as a duplicate if the failed attempt had
  // left it in place.
  const auto next = WithNextStep("ALTER TABLE filing ADD COLUMN note TEXT");
  const auto migrated = OpenArchive(file, OpenMode::MustExist, next);
  EXPECT_EQ(migrated->SchemaVersion(), released + 1);
  // Fails if the column is not there, even though the table has no rows, since SQLite resolves
  // names before it runs a statement.
  migrated->Db().Execute("UPDATE filing SET note = 'x'");
  int backups = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path())) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".backup")) continue;
    ++backups;
    EXPECT_EQ(ModeOf(entry.path().string()), 0600u);
    // Each backup must open as an archive still at the version before the step, which shows that
    // it was taken ahead of the change.
    EXPECT_EQ(OpenArchive(entry.path().string(), OpenMode::MustExist)->SchemaVersion(), released);
  }
  EXPECT_EQ(backups, 2);  // one a migration that began
}

TEST_F(SqliteArchive, ANewerArchiveIsRefusedAndLeftAsItIs) {
  OpenArchive(file).reset();
  RunSql(file, "UPDATE archive_schema SET version = 99");
  // Read after the version was changed, so the comparison at the end covers only what the refused
  // opening did.
  const std::string before = testgw::ReadFileBytes(file);
  try {
    OpenArchive(file, OpenMode::MustExist);
    ADD_FAILURE() << "a newer archive opened";
  } catch (const ArchiveError& error) {
    EXPECT_EQ(error.Kind(), FaultKind::Refused);
    EXPECT_NE(std::string(error.what()).find("newer version"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
  }
  // Equal bytes show that the version is checked before anything is written to the main file.
  EXPECT_EQ(testgw::ReadFileBytes(file), before);
}

TEST_F(SqliteArchive, AnAskThatFailsInAGroupTakesOnlyItselfBack) {
  { OpenArchive(file); }
  // Refused once its filing and UPO rows are in: what is taken back is a part-written ask.
  RunSql(file,
         "CREATE TRIGGER refuse_ask BEFORE INSERT ON ask WHEN NEW.road = 'refused' "
         "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");
  const auto opened = OpenArchive(file, OpenMode::MustExist);
  const std::string upos[] = {ReceiptWith("G-1"), ReceiptWith("G-2"), ReceiptWith("G-3")};
  archive::AskRecord asks[] = {AskWithUpo("G-1", upos[0]), AskWithUpo("G-2", upos[1]),
                               AskWithUpo("G-3", upos[2])};
  // Only the middle ask trips the trigger, so the test sees both an ask written before the failure
  // and one written after it survive.
  asks[1].road = "refused";
  const archive::AskRecord* group[] = {&asks[0], &asks[1], &asks[2]};
  const std::vector<archive::GroupedAsk> outcomes = archive::Recorder(*opened).RecordGroup(group);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_TRUE(outcomes[0].recorded && outcomes[2].recorded);
  ASSERT_TRUE(outcomes[1].failure);
  // The reason given by SQLite must reach the caller, not just the fact that the ask failed.
  EXPECT_NE(std::string(outcomes[1].failure->what()).find("refused by the test"), std::string::npos);
  std::vector<std::string> refIds;
  for (const archive::FilingSummary& filing : ListAll(*opened)) refIds.push_back(filing.refId);
  EXPECT_EQ(refIds.size(), 2u);
  EXPECT_EQ(std::count(refIds.begin(), refIds.end(), "G-2"), 0);
  // The filing is gone from the list above; this makes sure its UPO went with it.
  EXPECT_TRUE(archive::Catalogue(*opened).FindUpos("G-2", {}, {}).empty());
}

TEST_F(SqliteArchive, ABackupIsAnArchiveOnlyItsOwnerCanReadAndNeverReplacesAFile) {
  // Stays open throughout, so the backup is taken from an archive in use.
  const auto opened = OpenArchive(file);
  archive::Recorder(*opened).Record(AskWithUpo("B1", ReceiptWith("B1")));
  const std::string copy = temp / "copy.sqlite";
  archive::Upkeep(*opened).Backup(copy);
  EXPECT_EQ(ModeOf(copy), 0600u);
  const auto restored = OpenArchive(copy, OpenMode::MustExist);
  ASSERT_EQ(ListAll(*restored).size(), 1u);
  EXPECT_EQ(ListAll(*restored)[0].refId, "B1");
  // The first backup now occupies the path, so a second one to the same name must throw.
  EXPECT_THROW(archive::Upkeep(*opened).Backup(copy), ArchiveError);
}

TEST_F(SqliteArchive, APurgedClientsDataIsGoneFromTheFile) {
  // Differs from the default NIP in Entry, so it belongs to G1 alone and G2 survives the purge.
  const std::string nip = "9876543210";
  {
    const auto opened = OpenArchive(file);
    archive::Recorder(*opened).Record(AskWithUpo("G1", ReceiptWith("G1", Entry{.nip = nip})));
    archive::Recorder(*opened).Record(AskWithUpo("G2", ReceiptWith("G2")));
    archive::Upkeep(*opened).Purge({.nip = nip});
  }
  // Searches the raw bytes because SQLite can leave deleted content in free pages, where no query
  // would show it. The log is searched too, since it may hold older copies of pages; it is skipped
  // if closing the archive removed it.
  for (const std::string suffix : {"", "-wal"}) {
    if (!fs::exists(file + suffix)) continue;
    EXPECT_EQ(testgw::ReadFileBytes(file + suffix).find(nip), std::string::npos) << suffix;
  }
}

}  // namespace
