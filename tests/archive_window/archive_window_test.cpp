// requestupo-archive's window, offscreen: the table over a large archive, the selected filing's
// UPO saved, printed and checked, asks recorded, imports stopped half-way, and archives that
// cannot be used.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/upo_digest/sha256_hex.h"
#include "archive/core/archive.h"
#include "archive/core/recorder.h"
#include "archive/core/stored_bytes.h"
#include "archive/postgresql/postgresql_connection.h"
#include "tests/archive/ask_records.h"
#include "tests/archive/postgresql_cluster.h"
#include "tests/archive/receipt_samples.h"
#include "tests/archive_window/archive_window_fixture.h"
#include "tests/support/certificate_factory.h"
#include "tests/support/file_bytes.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/generated_filings.h"
#include "tests/support/signed_upo.h"
#include "tests/support/test_gateway.h"

namespace archivewindowtest {
namespace {

namespace fs = std::filesystem;
using archive::FilingColumn;
using archive::FilingRow;

// Every row read so far, the model fetching page after page to the table's end (bounded).
std::vector<FilingRow> ReadToTheEnd(app::FilingModel& model) {
  // The cap keeps a model that reports more rows without end from hanging the test. A table longer
  // than that comes back short, which the callers' comparisons of counts or contents then show.
  for (int page = 0; page < 2000 && model.canFetchMore({}); ++page) model.fetchMore({});
  std::vector<FilingRow> rows;
  for (int row = 0; row < model.rowCount(); ++row) rows.push_back(*model.RowAt(row));
  return rows;
}

// The value the column sorts by, comparable across rows.
std::pair<std::string, std::int64_t> KeyOf(const FilingRow& row, FilingColumn column) {
  // The id as second member makes keys of different rows distinct, so neighbours can be compared
  // strictly. Two filings of gateway "test" with ids 7 and 9 give {"test", 7} < {"test", 9}.
  switch (column) {
    case FilingColumn::RefId:
      return {row.refId, row.id};
    case FilingColumn::Gateway:
      return {row.gateway, row.id};
    case FilingColumn::Nip:
      return {row.nip, row.id};
    case FilingColumn::Form:
      return {row.form, row.id};
    case FilingColumn::Year:
      return {row.year, row.id};
    case FilingColumn::Received:
      return {row.receivedOn, row.id};
    case FilingColumn::Status:
      // The order expected is that of the status words, not of the enum's numbers.
      return {std::string(archive::StatusWord(row.status)), row.id};
    case FilingColumn::Verdict:
      return {std::to_string(static_cast<int>(row.verdict)), row.id};
    case FilingColumn::LastAsked:
      // Text compares like the number only while the values have equally many digits: "10" sorts
      // before "9". The verdict above relies on the same.
      return {std::to_string(row.lastAsked), row.id};
  }
  // Reached only by a value outside the cases above.
  return {};
}

// These tests share one database file, so a write in one would change the counts that others
// expect.
class LargeArchiveWindow : public ArchiveWindowTest {};

TEST_F(LargeArchiveWindow, OpensOnTheNewestPageWithEveryFieldLabelled) {
  MakeWindow(LargeArchive());
  app::FilingModel& model = window_->Model();
  // Exactly one page is loaded on opening, though the archive holds far more; the rest waits for
  // fetchMore.
  EXPECT_EQ(model.rowCount(), app::FilingModel::kPageRows);
  EXPECT_TRUE(model.canFetchMore({}));
  EXPECT_EQ(model.RowAt(0)->refId, kPending);  // recorded last
  EXPECT_TRUE(messages_.empty());
  for (const char* field : {"refId", "gateway", "language", "road", "search", "statusFilter", "yearFilter",
                            "gatewayFilter", "xml", "verdict", "history", "askStatus", "filings"}) {
    QWidget& widget = Child<QWidget>(field);
    EXPECT_FALSE(widget.accessibleName().isEmpty()) << field;
    // Labels are found by a naming rule: the field "refId" needs a widget called "Label_refId". A
    // new field in the list needs both names.
    const QString label = QStringLiteral("Label_") + QString::fromLatin1(field);
    EXPECT_NE(window_->findChild<QWidget*>(label), nullptr) << field;
  }
}

// Every column, both ways: the first page in order, and the table read to its end with every row
// once, the pages joined where they meet; ties (two gateways, three statuses) continue by id.
TEST_F(LargeArchiveWindow, EveryColumnSortsBothWaysAndPagesToTheEnd) {
  MakeWindow(LargeArchive());
  app::FilingModel& model = window_->Model();
  // Pending in one year: a fifteenth of the table, thousands of ties in most columns.
  Child<QComboBox>("statusFilter").setCurrentIndex(2);
  QComboBox& year = Child<QComboBox>("yearFilter");
  year.setCurrentIndex(year.findText("2021"));
  // Counted by SQL straight from the file, so the expected number does not depend on the model's
  // paging.
  const std::int64_t pending =
      CountOf(LargeArchive(), "SELECT count(*) FROM filing WHERE status = 'pending' AND year = '2021'");
  // More than three full pages means at least four in all, so each sort crosses three or more page
  // joins.
  ASSERT_GT(pending, 3 * app::FilingModel::kPageRows);
  // The column number is cast to FilingColumn below, so the enumerators have to run from 0 in the
  // table's column order.
  for (int column = 0; column < archive::kFilingColumnCount; ++column) {
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
      SCOPED_TRACE(testing::Message()
                   << "column " << column << (order == Qt::AscendingOrder ? " up" : " down"));
      Child<QTableView>("filings").sortByColumn(column, order);
      const std::vector<FilingRow> rows = ReadToTheEnd(model);
      ASSERT_EQ(static_cast<std::int64_t>(rows.size()), pending);
      std::set<std::int64_t> ids;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        // With as many rows as the SQL count and as many distinct ids, no filing was repeated or
        // left out where pages meet.
        ids.insert(rows[i].id);
        if (i == 0) continue;
        const auto before = KeyOf(rows[i - 1], static_cast<FilingColumn>(column));
        const auto after = KeyOf(rows[i], static_cast<FilingColumn>(column));
        if (order == Qt::AscendingOrder) {
          // Strict, so a row delivered twice at a page join fails here. Among ties the id has to
          // rise, and in the descending order below it has to fall.
          ASSERT_LT(before, after) << i;
        } else {
          ASSERT_GT(before, after) << i;
        }
      }
      EXPECT_EQ(static_cast<std::int64_t>(ids.size()), pending);
    }
  }
}

TEST_F(LargeArchiveWindow, TheSearchFindsAsOneTypes) {
  MakeWindow(LargeArchive());
  app::FilingModel& model = window_->Model();
  // No event loop runs between setText and the reading of the rows, so the search has to take
  // effect within setText itself.
  QLineEdit& search = Child<QLineEdit>("search");
  struct Case {
    std::string typed;
    std::vector<std::string> found;  // every row, in the table's order (newest first)
  };
  // The lower-case "gen-09999" is expected to find the ten upper-case numbers GEN-099990 to
  // GEN-099999, so case is ignored and part of a number is enough.
  const Case cases[] = {
      {"gen-09999",
       {"GEN-099999", "GEN-099998", "GEN-099997", "GEN-099996", "GEN-099995", "GEN-099994", "GEN-099993",
        "GEN-099992", "GEN-099991", "GEN-099990"}},
      {"GEN-012345", {"GEN-012345"}},
      {SecondEntryNip(), {kCollective}},  // any entry of a collective UPO
      {"cit-8", {}},                      // checked by count below
      {"Warszawa-", {kCollective}},       // the office's name
      {"no such thing", {}},
      {"GEN-0%", {}},  // LIKE's characters match themselves
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.typed);
    search.setText(QString::fromStdString(entry.typed));
    if (entry.typed == "cit-8") {
      // 25,000 generated, the collective UPO's second entry, none other.
      EXPECT_EQ(ReadToTheEnd(model).size(), 25001u);
      // This case's empty `found` is not a real expectation; without the continue, the 25,001 rows
      // would be compared with an empty list.
      continue;
    }
    std::vector<std::string> found;
    for (const FilingRow& row : ReadToTheEnd(model)) found.push_back(row.refId);
    // Comparing vectors checks the order of the rows as well as which were found.
    EXPECT_EQ(found, entry.found);
  }
}

TEST_F(LargeArchiveWindow, FiltersNarrowTheTable) {
  MakeWindow(LargeArchive());
  app::FilingModel& model = window_->Model();
  QComboBox& year = Child<QComboBox>("yearFilter");
  QComboBox& gateway = Child<QComboBox>("gatewayFilter");
  QComboBox& status = Child<QComboBox>("statusFilter");
  // findText gives -1 for a missing entry, and choosing index -1 would clear the box instead of
  // filtering by a year.
  ASSERT_NE(year.findText("2021"), -1);
  year.setCurrentIndex(year.findText("2021"));
  gateway.setCurrentIndex(gateway.findText("test"));
  status.setCurrentIndex(1);  // received
  const std::vector<FilingRow> rows = ReadToTheEnd(model);
  EXPECT_EQ(static_cast<std::int64_t>(rows.size()),
            CountOf(LargeArchive(),
                    "SELECT count(*) FROM filing WHERE year = '2021' AND gateway = 'test' AND "
                    "status = 'received'"));
  // Without this, a filter combination that matches nothing would pass: the count would agree at 0
  // and the loop below would check no row.
  ASSERT_FALSE(rows.empty());
  for (const FilingRow& row : rows) {
    ASSERT_EQ(row.year, "2021");
    ASSERT_EQ(row.gateway, "test");
    ASSERT_EQ(row.status, archive::FilingStatus::Received);
  }
  // Index 0 of each box means no restriction, so clearing the three brings the whole table back.
  year.setCurrentIndex(0);
  gateway.setCurrentIndex(0);
  status.setCurrentIndex(0);
  // The 3 are the small archive's own filings: collective, signed and pending.
  EXPECT_EQ(ReadToTheEnd(model).size(), static_cast<std::size_t>(testgw::kGeneratedFilings + 3));
}

// The office's archive on the server the archive tests start: the table reads, searches and shows
// a UPO there as it does from a file.
TEST_F(ArchiveWindowTest, OnPostgresqlTheTableSearchesAndShowsTheUpo) {
  std::string why;
  const std::optional<archivetest::TestCluster> cluster = archivetest::RunningCluster(why);
  // A missing server fails the test where PostgreSQL is required and skips it elsewhere, with the
  // reason in both cases.
  if (!cluster) {
    if (archivetest::PostgresqlRequired()) FAIL() << why;
    GTEST_SKIP() << why;
  }
  const std::string uri =
      archivetest::ClusterUri(*cluster, archivetest::DatabaseFor(*cluster, temp / "office"));
  {
    // The block ends before the window is made, so the recorder and its archive are gone when the
    // window opens the database for itself.
    archive::Archive opened(
        archive::postgresql::OpenPostgresqlArchive(uri, archive::OpenMode::CreateIfMissing));
    archive::Recorder recorder(opened);
    recorder.Record(archivetest::AskWithUpo(kCollective, CollectiveUpoBytes()));
    recorder.Record(archivetest::AskWithoutUpo(kPending, "301", "test"));
  }
  MakeWindow(uri);
  app::FilingModel& model = window_->Model();
  EXPECT_EQ(ReadToTheEnd(model).size(), 2u);
  QLineEdit& search = Child<QLineEdit>("search");
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {SecondEntryNip(), {kCollective}},
      {"pending-1", {kPending}},
      {"100%", {}},  // LIKE's characters match themselves
  };
  for (const auto& [typed, expected] : cases) {
    SCOPED_TRACE(typed);
    search.setText(QString::fromStdString(typed));
    std::vector<std::string> found;
    for (const FilingRow& row : ReadToTheEnd(model)) found.push_back(row.refId);
    EXPECT_EQ(found, expected);
  }
  // The last search, "100%", left the table empty, and Select can only find filings that the table
  // shows.
  search.clear();
  ASSERT_TRUE(Select(kCollective));
  EXPECT_EQ(Child<QPlainTextEdit>("xml").toPlainText().toStdString(), CollectiveUpoBytes());
  // The streamed text is evaluated only when the expectation fails, which is when messages_ has a
  // front element.
  EXPECT_TRUE(messages_.empty()) << messages_.front().text;
}

// Each test gets an archive of its own, since tests here record asks, import files and change rows
// by SQL.
class SmallArchiveWindow : public ArchiveWindowTest {
 protected:
  void SetUp() override {
    ArchiveWindowTest::SetUp();
    file = temp / "archive.sqlite";
    MakeSmallArchive(file);
  }
  std::string file;
};

TEST_F(SmallArchiveWindow, TheUpoIsSavedByteForByteAndPrinted) {
  MakeWindow(file);
  ASSERT_TRUE(Select(kCollective));
  EXPECT_EQ(Child<QPlainTextEdit>("xml").toPlainText().toStdString(), CollectiveUpoBytes());
  // One ask was recorded for this filing, hence one line of history.
  EXPECT_EQ(Child<QTableWidget>("history").rowCount(), 1);
  saveAnswer_ = temp / "chosen.xml";
  Child<QPushButton>("saveUpo").click();
  EXPECT_EQ(testgw::ReadFileBytes(*saveAnswer_), CollectiveUpoBytes());
  saveAnswer_ = temp / "chosen.pdf";
  Child<QPushButton>("savePdf").click();
  // The XML is compared whole, but for the PDF the test looks just at the five-byte signature that
  // opens such a file.
  EXPECT_EQ(testgw::ReadFileBytes(*saveAnswer_).substr(0, 5), "%PDF-");
  // The window proposes names from the reference number, COLLECTIVE-1.xml and then
  // COLLECTIVE-1.pdf, in the order of the clicks.
  EXPECT_EQ(proposed_,
            (std::vector<std::string>{std::string(kCollective) + ".xml", std::string(kCollective) + ".pdf"}));
  EXPECT_TRUE(messages_.empty()) << messages_.front().text;
}

TEST_F(SmallArchiveWindow, TheSignatureVerdictNamesItsTrustAnchorAndATamperedUpoFails) {
  const std::string root = temp / "root.pem";
  // The temporary stream closes at the end of the statement, so the certificate is on disk before
  // the window is given its path.
  std::ofstream(root) << testgw::Pem({testgw::UpoSigningPki::Get().root.get()});
  app::ArchiveWindowSettings settings;
  settings.signerCaFile = root;
  MakeWindow(file, settings);
  ASSERT_TRUE(Select(kSigned));
  Child<QPushButton>("checkSignature").click();
  const std::string verdict = Child<QLineEdit>("verdict").text().toStdString();
  EXPECT_NE(verdict.find("Podpis ważny"), std::string::npos) << verdict;
  EXPECT_NE(verdict.find(root), std::string::npos) << verdict;
  // The verdict also goes into the archive: 3 after this valid check, 1 after the failed one
  // below.
  EXPECT_EQ(CountOf(file, "SELECT verdict FROM filing WHERE ref_id = 'SIGNED-1'"), 3);

  // The receipt changed after signing, stored whole again under its own hash.
  std::string changed = SignedUpoFromChild();
  // Changes one digit and keeps the length: the tag's 23 characters and four of the number make
  // 27. Should the text not be found, replace throws and the test fails rather than going on with
  // an unchanged UPO.
  changed.replace(changed.find("<pos:NumerReferencyjny>0f3a"), 27, "<pos:NumerReferencyjny>1f3a");
  archive::Deflater deflater;
  const std::string deflated = deflater.Deflate(changed);
  std::string hex;
  // The unsigned type matters: a negative char would give a negative index. The byte 0xab gives 10
  // and 11, so "ab" is appended.
  for (const unsigned char c : deflated) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  // Size and hash are renewed along with the bytes, so the stored receipt is consistent in itself
  // and the signature is what has to fail. X'...' is SQLite's literal for a blob.
  RunSql(file, "UPDATE upo SET deflated = X'" + hex + "', size = " + std::to_string(changed.size()) +
                   ", sha256 = '" + app::Sha256Hex(changed) +
                   "' WHERE id = (SELECT upo_id FROM filing_upo fu JOIN filing f ON f.id = fu.filing_id "
                   "WHERE f.ref_id = 'SIGNED-1')");
  Child<QPushButton>("refresh").click();
  ASSERT_TRUE(Select(kSigned));
  Child<QPushButton>("checkSignature").click();
  EXPECT_NE(Child<QLineEdit>("verdict").text().toStdString().find("NIEWAŻNY"), std::string::npos);
  EXPECT_EQ(CountOf(file, "SELECT verdict FROM filing WHERE ref_id = 'SIGNED-1'"), 1);
  ASSERT_TRUE(Select(kSigned));
  // The table's cell has to show the new verdict too; it is read at the row that Select has just
  // made current.
  EXPECT_EQ(window_->Model()
                .data(window_->Model().index(Child<QTableView>("filings").currentIndex().row(),
                                             static_cast<int>(FilingColumn::Verdict)),
                      Qt::DisplayRole)
                .toString()
                .toStdString(),
            "nieważny");

  // Bytes that no longer match their hash are damaged before any signature is looked at.
  RunSql(file, "UPDATE upo SET sha256 = '" + std::string(64, '0') +
                   "' WHERE id = (SELECT upo_id FROM filing_upo fu JOIN filing f ON f.id = fu.filing_id "
                   "WHERE f.ref_id = 'SIGNED-1')");
  Child<QPushButton>("refresh").click();
  ASSERT_TRUE(Select(kSigned));
  Child<QPushButton>("checkSignature").click();
  EXPECT_NE(Child<QLineEdit>("verdict").text().toStdString().find("uszkodzony"), std::string::npos);
}

TEST_F(SmallArchiveWindow, AnAskAgainstTheGatewayIsRecordedOffTheWindowsThread) {
  testgw::TestGateway gateway;
  const std::string upo = archivetest::ReceiptWith("ASKED-1");
  // The answer is queued before the click, so it is waiting when the request arrives.
  gateway.Enqueue(testgw::Reaction::Reply(testgw::RequestUpoHttpAnswer(upo, 200, "UPO gotowe")));
  app::ArchiveWindowSettings settings;
  settings.url = gateway.Url();
  // Makes the test gateway's certificate authority the one the window trusts for this connection.
  settings.caFile = testgw::TestPki::Get().rootCaFile;
  MakeWindow(file, settings);
  Child<QLineEdit>("refId").setText("ASKED-1");
  Child<QPushButton>("ask").click();
  // No event loop has run since the click, so the ask still counts as under way. isVisibleTo tells
  // whether the bar would show if the window did, so the window need not be on screen.
  EXPECT_TRUE(Child<QProgressBar>("busy").isVisibleTo(window_.get()));
  EXPECT_TRUE(Child<QPushButton>("cancelAsk").isEnabled());
  ASSERT_TRUE(WaitForAsk());
  EXPECT_FALSE(Child<QProgressBar>("busy").isVisibleTo(window_.get()));
  // The join with filing_upo counts the filing only if a UPO is linked to it, not merely a status.
  EXPECT_EQ(CountOf(file,
                    "SELECT count(*) FROM filing f JOIN filing_upo fu ON fu.filing_id = f.id "
                    "WHERE f.ref_id = 'ASKED-1' AND f.status = 'received'"),
            1);
  // Refresh is not clicked: the finished ask itself has to bring the new filing into the table.
  ASSERT_TRUE(Select("ASKED-1")) << Child<QLineEdit>("askStatus").text().toStdString();
  EXPECT_EQ(Child<QPlainTextEdit>("xml").toPlainText().toStdString(), upo);
  EXPECT_EQ(Child<QTableWidget>("history").rowCount(), 1);
  EXPECT_TRUE(messages_.empty()) << messages_.front().text;
}

TEST_F(SmallArchiveWindow, CancelEndsAnAskThatGetsNoAnswer) {
  testgw::TestGateway gateway;
  gateway.Enqueue(testgw::Reaction::Silence());
  app::ArchiveWindowSettings settings;
  settings.url = gateway.Url();
  settings.caFile = testgw::TestPki::Get().rootCaFile;
  MakeWindow(file, settings);
  Child<QLineEdit>("refId").setText("SILENT-1");
  Child<QPushButton>("ask").click();
  // Waits until the request has reached the gateway, so that the cancel meets an ask in flight and
  // not one still to be sent.
  ASSERT_TRUE(gateway.WaitForRequests(1, std::chrono::seconds(10)));
  Child<QPushButton>("cancelAsk").click();
  ASSERT_TRUE(WaitForAsk());
  EXPECT_EQ(Child<QLineEdit>("askStatus").text().toStdString(), "Zapytanie anulowane");
  // A cancelled ask leaves no filing behind, not even a pending one.
  EXPECT_EQ(CountOf(file, "SELECT count(*) FROM filing WHERE ref_id = 'SILENT-1'"), 0);
  EXPECT_TRUE(Child<QPushButton>("ask").isEnabled());
}

// A pending filing is asked again as it was asked last, but not before its Retry-After is over.
TEST_F(SmallArchiveWindow, AskingAgainRespectsRetryAfterAndReusesTheLastAsk) {
  std::vector<app::AskOrder> orders;
  // Takes the place of the real ask and notes each order. It is set before MakeWindow, which
  // passes it on, and `orders` is read only after WaitForAsk, when the call is over.
  ask_ = [&orders](const app::AskOrder& order, const gate::StopRequest&) {
    orders.push_back(order);
    app::AskAnswer answer;
    answer.result.refId = order.refId;
    answer.result.status = "301";
    answer.result.statusOpis = "w trakcie";
    return answer;
  };
  MakeWindow(file);
  ASSERT_TRUE(Select(kPending));
  ASSERT_TRUE(Child<QPushButton>("askAgain").isEnabled());
  Child<QPushButton>("askAgain").click();
  // The fixture recorded this filing with a Retry-After of one hour, just now, so the click yields
  // a message and starts nothing.
  EXPECT_FALSE(window_->Asking());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].text.find("nie wcześniej niż"), std::string::npos) << messages_[0].text;

  // Moves the asks back by 7,200,000 ms, two hours, which is past the one-hour wait.
  RunSql(file, "UPDATE ask SET asked_at = asked_at - 7200000");
  Child<QPushButton>("refresh").click();
  ASSERT_TRUE(Select(kPending));
  Child<QPushButton>("askAgain").click();
  ASSERT_TRUE(WaitForAsk());
  // One order after two clicks: the first, made too early, did not reach the ask function.
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].refId, kPending);
  // Gateway and language are those the fixture recorded, "test" and "en"; the test enters neither
  // in the form.
  EXPECT_EQ(orders[0].gatewayIndex, app::kTestGateway);
  EXPECT_EQ(orders[0].road, cli::Road::Soap);
  EXPECT_EQ(orders[0].languageIndex, 1);  // en
  // One ask from the fixture and one from the second click.
  EXPECT_EQ(CountOf(file,
                    "SELECT count(*) FROM ask a JOIN filing f ON f.id = a.filing_id "
                    "WHERE f.ref_id = 'PENDING-1'"),
            2);
}

TEST_F(SmallArchiveWindow, AStoppedImportKeepsWhatItCommitted) {
  const fs::path folder = temp.Path() / "saved";
  fs::create_directory(folder);
  constexpr int kFiles = 40;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    // Two digits keep the names in numeric order when sorted as text, from IMPORT-00 to IMPORT-39.
    std::snprintf(name, sizeof name, "IMPORT-%02d", i);
    std::ofstream(folder / (std::string(name) + ".xml")) << archivetest::ReceiptWith(name);
  }
  // Its name sorts after the IMPORT files, so an import in name order that stops early has not
  // come to it; the first message therefore expects 0 rejected.
  std::ofstream(folder / "zz-not-a-upo.txt") << "hello";
  MakeWindow(file);
  // Stops the import once a quarter of the files are in, as a press of its cancel button would.
  QTimer stopper;
  // An interval of 0 fires whenever events are handled. ImportPaths occupies this thread, so the
  // timer gets its turn only if the import itself handles events.
  QObject::connect(&stopper, &QTimer::timeout, [&] {
    auto* progress = window_->findChild<QProgressDialog*>(QStringLiteral("importProgress"));
    // The dialog does not exist before the import starts, hence the null check. With 40 files the
    // cancel comes at a value of 10 or more.
    if (progress != nullptr && progress->value() >= kFiles / 4) progress->cancel();
  });
  stopper.start(0);
  window_->ImportPaths({folder.string()});
  stopper.stop();
  // How many files get in before the cancel takes hold depends on timing, so the number is read
  // from the archive and both messages are built from it.
  const std::int64_t imported = CountOf(file, "SELECT count(*) FROM filing WHERE ref_id LIKE 'IMPORT-%'");
  EXPECT_GE(imported, kFiles / 4);
  EXPECT_LT(imported, kFiles);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, "Zaimportowano: " + std::to_string(imported) +
                                   ", już w archiwum: 0, odrzucono: 0, nieczytelne: 0 (przerwano)");
  EXPECT_TRUE(Select("IMPORT-00"));

  messages_.clear();
  window_->ImportPaths({folder.string()});
  ASSERT_EQ(messages_.size(), 1u);
  // The second run covers the whole folder. If 12 files went in before, it reports 28 imported, 12
  // already there and the text file rejected, without "(przerwano)".
  EXPECT_EQ(messages_[0].text, "Zaimportowano: " + std::to_string(kFiles - imported) + ", już w archiwum: " +
                                   std::to_string(imported) + ", odrzucono: 1, nieczytelne: 0");
}

// An archive that cannot be used is named in a box that says why; asking goes on without it, and
// "Odśwież" opens it once it can be used.
TEST_F(SmallArchiveWindow, AnArchiveThatCannotBeUsedIsSaidAndRefreshRecovers) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> breakIt;
    std::function<void(const std::string&)> mendIt;
    const char* said;
  };
  // The archive's folder moved away and a file put in its place: not even root opens it.
  const auto moveAway = [](const std::string& f) {
    const fs::path folder = fs::path(f).parent_path();
    fs::rename(folder, folder.string() + ".away");
    // With a plain file where the folder was, the archive's path can be neither opened nor
    // created, whatever the user's rights.
    std::ofstream(folder) << "in the way";
  };
  const auto moveBack = [](const std::string& f) {
    const fs::path folder = fs::path(f).parent_path();
    // The file has to go first, because a folder cannot be renamed onto an existing file.
    fs::remove(folder);
    fs::rename(folder.string() + ".away", folder);
  };
  // Mending the first case writes version 2, which has to be the version this program accepts; a
  // new schema version means changing it here too.
  const Case cases[] = {
      {"newer", [](const std::string& f) { RunSql(f, "UPDATE archive_schema SET version = 99"); },
       [](const std::string& f) { RunSql(f, "UPDATE archive_schema SET version = 2"); },
       "Archiwum pochodzi z nowszej wersji programu: "},
      {"unreachable", moveAway, moveBack, "Archiwum jest nieosiągalne: "},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    // A folder for each case, because the second case moves the whole folder away.
    const fs::path folder = temp.Path() / entry.name;
    fs::create_directory(folder);
    const std::string archiveFile = (folder / "archive.sqlite").string();
    MakeSmallArchive(archiveFile);
    entry.breakIt(archiveFile);
    // Messages pile up in the fixture across windows, so the last case's are dropped before the
    // next window is made.
    messages_.clear();
    MakeWindow(archiveFile);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].error);
    // rfind from position 0 can match only at the start, so this checks that the message begins
    // with the expected words.
    EXPECT_EQ(messages_[0].text.rfind(entry.said, 0), 0u) << messages_[0].text;
    EXPECT_EQ(window_->Model().rowCount(), 0);
    EXPECT_TRUE(Child<QPushButton>("ask").isEnabled());
    entry.mendIt(archiveFile);
    Child<QPushButton>("refresh").click();
    // Still the one message from opening: a refresh that succeeds adds none.
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(window_->Model().rowCount(), 3);
  }
}

}  // namespace
}  // namespace archivewindowtest
