// The archive's behaviour, one table of tests run on every back end.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "app/upo_digest/sha256_hex.h"
#include "archive/core/archive_error.h"
#include "archive/core/catalogue.h"
#include "archive/core/filing_summary.h"
#include "archive/core/recorder.h"
#include "archive/core/recording_queue.h"
#include "archive/core/upkeep.h"
#include "archive/core/write_transaction.h"
#include "tests/archive/archive_backends.h"
#include "tests/archive/ask_records.h"
#include "tests/archive/child_process.h"
#include "tests/archive/postgresql_cluster.h"
#include "tests/archive/receipt_samples.h"
#include "tests/support/sample_upo.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace archivetest;
using archive::FilingStatus;
using archive::FilingSummary;
using archive::ListFilter;

// Gives each test an archive in a temporary folder of its own, and short calls to write to it and
// read it back. The helpers make a new Recorder or Catalogue at each call, so a test that depends
// on what one Recorder remembers between asks has to create its own.
class ArchiveBehaviour : public testing::TestWithParam<BackendFactory> {
 protected:
  // FAIL and GTEST_SKIP both return from here, leaving archive_ null, and GoogleTest then does not
  // run the test body. PostgresqlRequired turns the skip into a failure, so that a run that must
  // cover the server cannot pass by leaving it out.
  void SetUp() override {
    if (const std::optional<std::string> why = GetParam().unavailable()) {
      if (PostgresqlRequired()) FAIL() << *why;
      GTEST_SKIP() << *why;
    }
    archive_ = Open(temp_.Path().string());
  }

  // The archive named by `folder`, as another program opens it.
  std::unique_ptr<archive::Archive> Open(const std::string& folder) const {
    return std::make_unique<archive::Archive>(GetParam().open(folder));
  }

  // Keeps the filings in the order the catalogue hands them over, so that tests can check the
  // order as well as the content.
  std::vector<FilingSummary> List(const ListFilter& filter = {}) {
    std::vector<FilingSummary> filings;
    archive::Catalogue(*archive_).List(filter,
                                       [&](const FilingSummary& filing) { filings.push_back(filing); });
    return filings;
  }
  // Comparing this whole vector with the expected one checks the filter, the order and the absence
  // of duplicates in one step.
  std::vector<std::string> RefIds(const ListFilter& filter = {}) {
    std::vector<std::string> refIds;
    for (const FilingSummary& filing : List(filter)) refIds.push_back(filing.refId);
    return refIds;
  }
  archive::RecordedAsk Record(const archive::AskRecord& ask) {
    return archive::Recorder(*archive_).Record(ask);
  }

  // Declared before archive_ and so destroyed after it: the connection is closed before the folder
  // object goes away.
  testgw::TempFolder temp_{"archive-test"};
  std::unique_ptr<archive::Archive> archive_;
};

// The values expected here but not set in the test, such as "mf", "200", "2023" and "1471", come
// from the defaults of the sample helpers. Changing those defaults changes this test.
TEST_P(ArchiveBehaviour, KeepsAReceivedUpoWithWhatItsReceiptSays) {
  const std::string upo =
      ReceiptWith("REF-1", {Entry{.nip = "1111111111"}, Entry{.nip = "2222222222", .form = "CIT-8"}});
  archive::AskRecord ask = AskWithUpo("REF-1", upo);
  ask.signature = archive::SignatureRecord{true, "CN=Ministerstwo", std::nullopt, true};
  const archive::RecordedAsk recorded = Record(ask);
  EXPECT_EQ(recorded.status, FilingStatus::Received);
  EXPECT_EQ(recorded.sha256, app::Sha256Hex(upo));

  const std::vector<FilingSummary> filings = List();
  ASSERT_EQ(filings.size(), 1u);
  const FilingSummary& filing = filings[0];
  EXPECT_EQ(filing.refId, "REF-1");
  EXPECT_EQ(filing.gateway, "mf");
  EXPECT_EQ(filing.status, FilingStatus::Received);
  EXPECT_EQ(filing.gatewayStatus, "200");
  EXPECT_EQ(filing.sha256, app::Sha256Hex(upo));
  ASSERT_TRUE(filing.signature.has_value());
  EXPECT_TRUE(filing.signature->valid);
  EXPECT_TRUE(filing.signature->trustChecked);
  EXPECT_EQ(filing.signature->signer, "CN=Ministerstwo");
  // The documents are expected in the order of the receipt's entries, which the indexes below rely
  // on.
  ASSERT_EQ(filing.documents.size(), 2u);
  EXPECT_EQ(filing.documents[0].nip, "1111111111");
  EXPECT_EQ(filing.documents[1].form, "CIT-8");
  EXPECT_EQ(filing.documents[1].systemCode, "CIT-8 (29)");
  EXPECT_EQ(filing.documents[0].year, "2023");
  EXPECT_EQ(filing.documents[0].officeCode, "1471");
  EXPECT_EQ(filing.documents[0].officeName, "Urząd Skarbowy Warszawa-Śródmieście");
  EXPECT_EQ(filing.documents[0].receivedAt, "2024-04-12T09:41:33.120+02:00");

  // An empty gateway and language do not narrow the search, so a single result also shows that the
  // UPO was stored once.
  const std::vector<archive::StoredUpo> stored = archive::Catalogue(*archive_).FindUpos("REF-1", {}, {});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].bytes, upo);
}

// The history of one filing: `name` also serves as its reference number, `answers` are recorded in
// turn, and `expected` is the status after the last of them.
struct StatusCase {
  const char* name;
  std::vector<const char*> answers;  // "UPO" for a UPO received, "transient" for a failure worth asking again
  FilingStatus expected;
};

// Each case has its own reference number, so they can share one archive. The status is checked
// twice: as the last Record returned it, and as the list reads it back. In "ReceivedStaysReceived"
// the two asks after the UPO would each leave a filing pending on their own, yet the status must
// not go back.
TEST_P(ArchiveBehaviour, StatusFollowsTheLastAskUntilAUpoIsHeld) {
  const StatusCase cases[] = {
      {"Waiting102", {"102"}, FilingStatus::Pending},
      {"Processing301", {"301"}, FilingStatus::Pending},
      {"Verifying303", {"303"}, FilingStatus::Pending},
      {"TransientFailure", {"transient"}, FilingStatus::Pending},
      {"FinalRefusal", {"301", "400"}, FilingStatus::Failed},
      {"UnknownNumber", {"404"}, FilingStatus::Failed},
      {"PendingThenReceived", {"301", "302", "UPO"}, FilingStatus::Received},
      {"ReceivedStaysReceived", {"UPO", "301", "transient"}, FilingStatus::Received},
  };
  for (const StatusCase& entry : cases) {
    const std::string refId = entry.name;
    const std::string upo = ReceiptWith(refId);
    archive::RecordedAsk last;
    // Held as a std::string so that == compares the text. Between two `const char*` it would
    // compare addresses.
    for (const std::string answer : entry.answers) {
      archive::AskRecord ask = answer == "UPO" ? AskWithUpo(refId, upo) : AskWithoutUpo(refId, answer);
      // A transient failure has no gateway status. The word "transient" is cleared, so that the
      // outcome rests on the failure text and worthAskingAgain.
      if (answer == "transient") {
        ask.status.clear();
        ask.failure = "Connection refused";
        ask.worthAskingAgain = true;
      }
      last = Record(ask);
    }
    EXPECT_EQ(last.status, entry.expected) << entry.name;
  }
  for (const FilingSummary& filing : List()) {
    // The result is used without a check against the end: this archive holds just the filings
    // recorded above, and each of them is named after a case.
    const auto* entry = std::find_if(std::begin(cases), std::end(cases),
                                     [&](const StatusCase& c) { return filing.refId == c.name; });
    EXPECT_EQ(filing.status, entry->expected) << filing.refId;
  }
}

// Four asks make two filings, REF-2 on "mf" and REF-2 on "test". The first holds "pl" and "en",
// and repeating "pl" adds nothing, so the searches give 2 UPOs on "mf" and 3 over both gateways.
TEST_P(ArchiveBehaviour, AFilingIsItsGatewayAndNumberAndHoldsAUpoInEachLanguage) {
  const std::string pl = ReceiptWith("REF-2", Entry{}, "pl");
  const std::string en = ReceiptWith("REF-2", Entry{}, "en");
  const std::string onTest = ReceiptWith("REF-2", Entry{}, "de");
  Record(AskWithUpo("REF-2", pl, "mf", "pl"));
  Record(AskWithUpo("REF-2", en, "mf", "en"));
  Record(AskWithUpo("REF-2", pl, "mf", "pl"));  // the same UPO again
  Record(AskWithUpo("REF-2", onTest, "test", "de"));

  EXPECT_EQ(List().size(), 2u);
  archive::Catalogue catalogue(*archive_);
  EXPECT_EQ(catalogue.FindUpos("REF-2", {}, {}).size(), 3u);
  EXPECT_EQ(catalogue.FindUpos("REF-2", "mf", {}).size(), 2u);
  const auto english = catalogue.FindUpos("REF-2", "mf", "en");
  ASSERT_EQ(english.size(), 1u);
  EXPECT_EQ(english[0].bytes, en);
  const auto test = catalogue.FindUpos("REF-2", "test", {});
  ASSERT_EQ(test.size(), 1u);
  EXPECT_EQ(test[0].bytes, onTest);
}

// A, B and C are asked about one hour apart and D much later, so newest first means D, C, B, A.
// The receipts differ in nip, form, year and date in such a way that each filter picks out a
// different set.
TEST_P(ArchiveBehaviour, ListsNewestFirstAndFiltersOnEveryColumn) {
  std::vector<std::string> upos;
  upos.push_back(ReceiptWith(
      "A",
      Entry{
          .nip = "1111111111", .form = "PIT-37", .year = "2022", .receivedAt = "2023-03-10T10:00:00+01:00"}));
  upos.push_back(ReceiptWith(
      "B",
      Entry{
          .nip = "2222222222", .form = "PIT-36", .year = "2023", .receivedAt = "2024-03-10T10:00:00+01:00"}));
  upos.push_back(ReceiptWith(
      "C",
      Entry{
          .nip = "1111111111", .form = "CIT-8", .year = "2023", .receivedAt = "2024-05-02T10:00:00+01:00"}));
  for (std::size_t i = 0; i < upos.size(); ++i) {
    archive::AskRecord ask = AskWithUpo(std::string(1, static_cast<char>('A' + i)), upos[i]);
    // Set by hand so that the order follows from these numbers and not from how quickly the
    // records are written.
    ask.askedAt = std::chrono::system_clock::time_point(std::chrono::hours(1000000 + i));
    Record(ask);
  }
  // D has no UPO and therefore no documents, which is why the filters on nip, form, year and date
  // below leave it out.
  archive::AskRecord pending = AskWithoutUpo("D", "301");
  pending.askedAt = std::chrono::system_clock::time_point(std::chrono::hours(2000000));
  Record(pending);

  using V = std::vector<std::string>;
  EXPECT_EQ(RefIds(), (V{"D", "C", "B", "A"}));
  EXPECT_EQ(RefIds({.nip = "1111111111"}), (V{"C", "A"}));
  // The beginning of a form is enough: "PIT" finds PIT-37 and PIT-36 but not CIT-8.
  EXPECT_EQ(RefIds({.form = "PIT"}), (V{"B", "A"}));
  EXPECT_EQ(RefIds({.form = "PIT-37"}), (V{"A"}));
  EXPECT_EQ(RefIds({.year = "2023"}), (V{"C", "B"}));
  EXPECT_EQ(RefIds({.nip = "1111111111", .year = "2023"}), (V{"C"}));
  // The range applies to the date in the receipt, not to the time of asking. A was received on
  // 2023-03-10, B on 2024-03-10 and C on 2024-05-02, so B alone lies inside it.
  EXPECT_EQ(RefIds({.from = "2024-01-01", .to = "2024-03-31"}), (V{"B"}));
  EXPECT_EQ(RefIds({.status = FilingStatus::Pending}), (V{"D"}));
  // Filters given together must all hold: A fails the date, D the status.
  EXPECT_EQ(RefIds({.from = "2024-01-01", .status = FilingStatus::Received}), (V{"C", "B"}));
}

// LIKE's wild cards in what is typed match only themselves.
TEST_P(ArchiveBehaviour, SearchInputIsTakenLiterally) {
  // E1 is there to be found by mistake: as a LIKE pattern, "PIT_" would match PIT-37 too, because
  // an underscore stands for any one character.
  Record(AskWithUpo("E1", ReceiptWith("E1", Entry{.form = "PIT-37"})));
  Record(AskWithUpo("E2", ReceiptWith("E2", Entry{.form = "PIT_%\\x"})));
  using V = std::vector<std::string>;
  EXPECT_EQ(RefIds({.form = "PIT_"}), (V{"E2"}));
  // E2's form contains a percent sign but does not begin with one, so a literal match from the
  // beginning finds nothing. Taken as a wild card it would find both filings.
  EXPECT_EQ(RefIds({.form = "%"}), V{});
  EXPECT_EQ(RefIds({.form = "PIT_%\\"}), (V{"E2"}));
  EXPECT_EQ(RefIds({.nip = "' OR 1=1 --"}), V{});
}

// Finding the filing by the quoted text shows two things: the text was stored as a value, and the
// filing table is still there to be searched.
TEST_P(ArchiveBehaviour, HostileValuesAreStoredAndFoundWithoutLoss) {
  const std::string quote = "'); DROP TABLE filing; --";
  // 1,048,576 characters, far more than a cell of the filing table keeps. The document's form must
  // nevertheless come back uncut.
  const std::string huge(1 << 20, 'x');
  // The null is added as a separate char, because inside the literal it would end the text given
  // to the constructor. Code that treats the number as a C string would lose "-end", and code that
  // insists on UTF-8 would stumble over the two bytes before it.
  const std::string notUtf8 = std::string("REF-\xFF\xFE-") + '\0' + "-end";
  const std::string upo = ReceiptWith("H", Entry{.nip = quote, .form = huge});
  archive::AskRecord ask = AskWithUpo(notUtf8, upo);
  ask.statusOpis = quote;
  ask.failure = huge;
  Record(ask);
  const std::vector<FilingSummary> found = List({.nip = quote});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].refId, notUtf8);
  EXPECT_EQ(found[0].statusOpis, quote);
  ASSERT_EQ(found[0].documents.size(), 1u);
  EXPECT_EQ(found[0].documents[0].form, huge);
  EXPECT_EQ(archive::Catalogue(*archive_).FindUpos(notUtf8, {}, {}).at(0).bytes, upo);
}

// The search uses the nip of the last entry, so an archive that indexed just the first part of a
// long receipt would fail here. The bytes are compared too, since a large UPO must come back as it
// went in.
TEST_P(ArchiveBehaviour, ACollectiveUpoOfThirtyThousandEntriesIsSearchable) {
  const testgw::CollectiveUpoText upo = testgw::CollectiveUpo(0, 30000);
  Record(AskWithUpo("4f1e9c2ab7d3086e5c21f0a9b8e7d6c5", upo.text));
  const std::vector<FilingSummary> all = List();
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(all[0].documents.size(), 30000u);
  const std::string lastNip = *all[0].documents.back().nip;
  const std::vector<FilingSummary> found = List({.nip = lastNip});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(archive::Catalogue(*archive_).FindUpos(found[0].refId, {}, {}).at(0).bytes, upo.text);
}

// An import has no ask behind it. The number is read from the receipt, the gateway is recorded as
// "unknown", and the time of asking stays unset.
TEST_P(ArchiveBehaviour, ImportTakesTheNumberFromTheReceiptAndSkipsWhatIsHeld) {
  const std::string upo = testgw::SampleUpo();
  archive::Recorder recorder(*archive_);
  const auto now = std::chrono::system_clock::now();
  const archive::ImportedUpo first = recorder.Import(upo, now);
  EXPECT_EQ(first.outcome, archive::ImportOutcome::Added);
  EXPECT_EQ(first.refId, "0f3a9c5e7d2b4a6c8e1f0a2b3c4d5e6f");
  // This comes before CommitImports, so an import that is not yet committed already counts as held
  // for the same recorder.
  EXPECT_EQ(recorder.Import(upo, now).outcome, archive::ImportOutcome::AlreadyArchived);
  // A refused text throws but does not undo the imports before it: the commit below still keeps
  // the first one.
  EXPECT_THROW(recorder.Import("<html/>", now), archive::ArchiveError);
  EXPECT_THROW(recorder.Import("not XML at all", now), archive::ArchiveError);
  recorder.CommitImports();

  const std::vector<FilingSummary> filings = List();
  ASSERT_EQ(filings.size(), 1u);
  EXPECT_EQ(filings[0].gateway, "unknown");
  EXPECT_EQ(filings[0].status, FilingStatus::Received);
  EXPECT_FALSE(filings[0].askedAt.has_value());
  // A UPO fetched later under its gateway is the same UPO, held by that filing as well.
  Record(AskWithUpo(first.refId, upo, "mf"));
  // Two filings now share the number, one under "unknown" and one under "mf", because the gateway
  // is part of what identifies a filing.
  EXPECT_EQ(List().size(), 2u);
}

// The inner block ends the recorder without CommitImports, which drops the import before List
// reads through the same archive object.
TEST_P(ArchiveBehaviour, ImportsNotCommittedAreNotKept) {
  {
    archive::Recorder recorder(*archive_);
    recorder.Import(testgw::SampleUpo(), std::chrono::system_clock::now());
  }
  EXPECT_TRUE(List().empty());
}

// P2 was refused with 400 and P3 has its UPO, so P1 alone is left to ask about. Its gateway, road
// and language must come back as recorded, so that the next ask can repeat them.
TEST_P(ArchiveBehaviour, PendingFilingsAreAskedAsLastTime) {
  archive::AskRecord first = AskWithoutUpo("P1", "301", "test");
  first.road = "rio";
  first.language = "en";
  Record(first);
  Record(AskWithoutUpo("P2", "400"));
  Record(AskWithUpo("P3", ReceiptWith("P3")));
  const std::vector<archive::PendingFiling> pending = archive::Catalogue(*archive_).Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].refId, "P1");
  EXPECT_EQ(pending[0].gateway, "test");
  EXPECT_EQ(pending[0].road, "rio");
  EXPECT_EQ(pending[0].language, "en");
}

// The indexes rely on rows sorted by nip and month. R4 has no receipt and so no nip, and its empty
// value sorts first. R1 and R2 share a client and a month and become one row with 2 received,
// while R3 has a row to itself.
TEST_P(ArchiveBehaviour, ReportCountsEachClientByMonth) {
  Record(
      AskWithUpo("R1", ReceiptWith("R1", Entry{.nip = "1111111111", .receivedAt = "2024-03-01T10:00:00Z"})));
  Record(
      AskWithUpo("R2", ReceiptWith("R2", Entry{.nip = "1111111111", .receivedAt = "2024-03-20T10:00:00Z"})));
  Record(
      AskWithUpo("R3", ReceiptWith("R3", Entry{.nip = "2222222222", .receivedAt = "2024-04-01T10:00:00Z"})));
  Record(AskWithoutUpo("R4", "301"));
  const std::vector<archive::ReportRow> rows = archive::Catalogue(*archive_).ReportByNipAndMonth();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].nip, "");
  EXPECT_EQ(rows[0].pending, 1);
  EXPECT_EQ(rows[1].nip, "1111111111");
  EXPECT_EQ(rows[1].month, "2024-03");
  EXPECT_EQ(rows[1].received, 2);
  EXPECT_EQ(rows[2].nip, "2222222222");
  EXPECT_EQ(rows[2].month, "2024-04");
  EXPECT_EQ(rows[2].received, 1);
}

// The entries leave `year` at the sample's default, so it is receivedAt that sets K1 apart: 2017
// lies before 2019, the other two in 2024 do not. Purge returns the number of filings removed.
TEST_P(ArchiveBehaviour, PurgeRemovesAClientOrWhatIsOlderThanAYear) {
  Record(
      AskWithUpo("K1", ReceiptWith("K1", Entry{.nip = "1111111111", .receivedAt = "2017-03-01T10:00:00Z"})));
  Record(
      AskWithUpo("K2", ReceiptWith("K2", Entry{.nip = "2222222222", .receivedAt = "2024-03-01T10:00:00Z"})));
  Record(
      AskWithUpo("K3", ReceiptWith("K3", Entry{.nip = "3333333333", .receivedAt = "2024-03-01T10:00:00Z"})));
  archive::Upkeep upkeep(*archive_);
  EXPECT_EQ(upkeep.Purge({.beforeYear = 2019}), 1);
  EXPECT_EQ(RefIds(), (std::vector<std::string>{"K3", "K2"}));
  EXPECT_EQ(upkeep.Purge({.nip = "3333333333"}), 1);
  EXPECT_EQ(RefIds(), (std::vector<std::string>{"K2"}));
  // The stored UPO must go along with its filing, not stay behind unlisted.
  EXPECT_TRUE(archive::Catalogue(*archive_).FindUpos("K3", {}, {}).empty());
  EXPECT_TRUE(upkeep.IntegrityProblems().empty());
}

// A recorder skips reading bytes it has read before, as most likely archived: when they were
// purged meanwhile, they are stored again whole.
TEST_P(ArchiveBehaviour, AUpoPurgedSinceARecorderReadItIsStoredAgainWhole) {
  const std::string upo =
      ReceiptWith("P1", {Entry{.nip = "1111111111"}, Entry{.nip = "2222222222", .form = "CIT-8"}});
  // One recorder has to make both writes, since the case depends on its memory of the bytes. The
  // fixture's Record would start with a new one and miss it.
  archive::Recorder recorder(*archive_);
  recorder.Record(AskWithUpo("P1", upo));
  // One matching entry is enough for the whole filing to go, including the entry with the other
  // nip.
  ASSERT_EQ(archive::Upkeep(*archive_).Purge({.nip = "1111111111"}), 1);
  ASSERT_TRUE(List().empty());

  archive::AskRecord again = AskWithUpo("P1", upo);
  again.signature = archive::SignatureRecord{true, "CN=Signer", std::nullopt, false};
  // The group holds pointers, so `again` must stay alive and unchanged until RecordGroup returns.
  const std::vector<const archive::AskRecord*> group = {&again};
  const std::vector<archive::GroupedAsk> outcomes = recorder.RecordGroup(group);
  // The text after << is evaluated just when the assertion fails, so `failure` is not read when it
  // is empty. Once this has passed, `recorded` can be used below.
  ASSERT_FALSE(outcomes.at(0).failure.has_value()) << outcomes[0].failure->what();
  EXPECT_EQ(outcomes[0].recorded->status, FilingStatus::Received);
  const std::vector<FilingSummary> filings = List();
  ASSERT_EQ(filings.size(), 1u);
  // Both entries must be back. A recorder that trusted its memory and skipped the reading would
  // leave the UPO without them.
  ASSERT_EQ(filings[0].documents.size(), 2u);
  EXPECT_EQ(filings[0].documents[1].form, "CIT-8");
  ASSERT_TRUE(filings[0].signature.has_value());
  EXPECT_EQ(filings[0].signature->signer, "CN=Signer");
  const std::vector<archive::StoredUpo> stored = archive::Catalogue(*archive_).FindUpos("P1", {}, {});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].bytes, upo);
  EXPECT_TRUE(archive::Upkeep(*archive_).IntegrityProblems().empty());
}

TEST_P(ArchiveBehaviour, RecordsTheSignatureFoundLater) {
  const std::string upo = ReceiptWith("V1");
  Record(AskWithUpo("V1", upo));
  EXPECT_FALSE(List().at(0).signature.has_value());
  // The verdict is addressed by the hash of the UPO's bytes, not by gateway and number, so it
  // belongs to the UPO and not to one filing.
  archive::Upkeep(*archive_).SetSignature(app::Sha256Hex(upo),
                                          {false, std::nullopt, "digest differs", false});
  const auto signature = List().at(0).signature;
  ASSERT_TRUE(signature.has_value());
  EXPECT_FALSE(signature->valid);
  EXPECT_EQ(signature->error, "digest differs");
}

// A filing's first ask writes the columns the window's table shows straight from what the ask
// brought; they must be what taking them again from the archived UPO gives, as later writes do.
TEST_P(ArchiveBehaviour, AFilingsFirstAskWritesTheTableColumnsThatTakingThemAgainGives) {
  Entry longValues;
  longValues.nip = std::string(255, '9') + "ąę";  // 256 bytes end inside "ą"
  longValues.officeCode = "0271";
  const std::string collective = ReceiptWith("T1", {longValues, Entry{.nip = "1111111111", .form = "VAT-7"}});
  const std::string notAReceipt = "<a>no receipt</a>\n";
  archive::AskRecord signedAsk = AskWithUpo("T1", collective);
  signedAsk.signature = archive::SignatureRecord{true, "CN=Signer", std::nullopt, true};
  Record(signedAsk);
  Record(AskWithoutUpo("T2", "301"));
  Record(AskWithUpo("T3", notAReceipt));
  Record(AskWithUpo("T4", collective));  // a new filing, its UPO archived with a verdict

  // Ordering by id lets two readings be compared row by row, and puts T1 first and T4 last for the
  // indexes used below.
  const auto tableColumns = [&] {
    std::vector<std::vector<std::string>> rows;
    const auto select = archive_->Db().Prepare(
        "SELECT id, nip, form, year, received_on, office, verdict, last_asked, search FROM filing ORDER BY "
        "id");
    while (select->Step()) {
      std::vector<std::string>& row = rows.emplace_back();
      for (int column = 0; column < 9; ++column) {
        // id, verdict and last_asked are read as integers and the other six columns as text. The
        // positions follow the SELECT list, so a change there has to be made here and in the
        // loop's limit of 9 as well.
        row.push_back(column == 0 || column == 6 || column == 7 ? std::to_string(select->Integer(column))
                                                                : std::string(select->Text(column)));
      }
    }
    return rows;
  };
  const std::vector<std::vector<std::string>> written = tableColumns();
  ASSERT_EQ(written.size(), 4u);
  EXPECT_EQ(written[0][1], std::string(255, '9'));  // a table cell is cut where a character begins
  EXPECT_EQ(written[0][6], "3");                    // a valid signature leading to the given root
  EXPECT_EQ(written[3][6], "3");                    // the verdict the archived UPO holds
  {
    // Refresh works out the columns again for each filing, by the id in row[0]. The commit comes
    // before the second reading, which then compares all nine columns of all four filings,
    // including those without a readable receipt.
    archive::WriteTransaction transaction(archive_->Db());
    archive::FilingSummaryWriter summary(archive_->Db());
    for (const std::vector<std::string>& row : written) summary.Refresh(std::stoll(row[0]));
    transaction.Commit();
  }
  EXPECT_EQ(tableColumns(), written);
}

// Every row of an archive but the numbers it gives its rows, in an order of its own.
std::vector<std::string> RowsOf(archive::Archive& archive) {
  // `columns` must equal the length of the SELECT list. With a smaller number, the columns at the
  // end would silently go uncompared.
  struct Query {
    int columns;
    const char* sql;
  };
  // Rows are identified by gateway, number and hash, because ids depend on the order of writing
  // and may differ between two archives with the same content. The last query uses a.id just to
  // order asks of one filing made at the same time, and its LEFT JOIN keeps the asks that brought
  // no UPO.
  constexpr Query kQueries[] = {
      {18,
       "SELECT gateway, ref_id, status, road, language, asked_at, gateway_status, status_opis, changed_at, "
       "filed_on, nip, form, year, received_on, office, verdict, last_asked, search FROM filing "
       "ORDER BY gateway, ref_id"},
      {9,
       "SELECT sha256, size, deflated, receiving_entity, time_stamp, signature_valid, signer, "
       "signature_error, "
       "trust_checked FROM upo ORDER BY sha256"},
      {11,
       "SELECT u.sha256, d.position, d.nip, d.form, d.system_code, d.year, d.purpose, d.document_ref_id, "
       "d.received_at, d.office_code, d.office_name FROM document d JOIN upo u ON u.id = d.upo_id "
       "ORDER BY u.sha256, d.position"},
      {5,
       "SELECT f.gateway, f.ref_id, u.sha256, fu.language, fu.archived_at FROM filing_upo fu "
       "JOIN filing f ON f.id = fu.filing_id JOIN upo u ON u.id = fu.upo_id ORDER BY f.gateway, f.ref_id, "
       "u.sha256"},
      {11,
       "SELECT f.gateway, f.ref_id, a.asked_at, a.road, a.language, a.gateway_status, a.status_opis, "
       "a.failure, "
       "a.worth_asking_again, a.retry_after_seconds, u.sha256 FROM ask a JOIN filing f ON f.id = a.filing_id "
       "LEFT JOIN upo u ON u.id = a.upo_id ORDER BY f.gateway, f.ref_id, a.asked_at, a.id"},
  };
  std::vector<std::string> rows;
  for (const Query& query : kQueries) {
    const auto select = archive.Db().Prepare(query.sql);
    while (select->Step()) {
      std::string row;
      // A null is written bare and a value in quotes, so that null, an empty text and the text
      // NULL all give different rows.
      for (int column = 0; column < query.columns; ++column)
        row +=
            (select->IsNull(column) ? std::string("NULL") : "'" + std::string(select->Text(column)) + "'") +
            "|";
      rows.push_back(row);
    }
  }
  return rows;
}

// A group of asks is written in as few statements as can be: what it keeps must be what recording
// the same asks one at a time keeps, whatever each ask finds there before it.
TEST_P(ArchiveBehaviour, AGroupOfAsksKeepsWhatRecordingEachInTurnKeeps) {
  // The nips run from 1000000000 to 1000000149, so an entry that is lost, doubled or out of place
  // shows in the comparison.
  std::vector<Entry> many(150);
  for (std::size_t i = 0; i < many.size(); ++i) many[i].nip = std::to_string(1000000000 + i);
  const std::string fresh = ReceiptWith("G1"), laterUpo = ReceiptWith("G3"), heldBefore = ReceiptWith("OLD"),
                    collective = ReceiptWith("G7", many), notAReceipt = "<a>no receipt</a>\n",
                    sameFilingTwice = ReceiptWith("G8"), otherGateway = ReceiptWith("G1", Entry{}, "en");
  // Recorded one at a time in both runs, so that the grouped and the separate writing start from
  // the same content.
  const std::vector<archive::AskRecord> before = {AskWithoutUpo("G3", "301"), AskWithUpo("OLD", heldBefore),
                                                  AskWithoutUpo("G5", "303")};
  archive::AskRecord signedAsk = AskWithUpo("G1", fresh);
  signedAsk.signature = archive::SignatureRecord{true, "CN=Signer", std::nullopt, false};
  archive::AskRecord retried = AskWithoutUpo("G5", "");
  retried.failure = "connection reset";
  retried.worthAskingAgain = true;
  retried.retryAfter = std::chrono::seconds(120);
  // No filing occurs twice in this group: the two asks numbered G1 are on different gateways. What
  // they can share is a UPO, as the first and the last do.
  const std::vector<archive::AskRecord> independent = {
      signedAsk,                               // a new filing with a new UPO
      AskWithoutUpo("G2", "301"),              // a new filing without one
      AskWithUpo("G3", laterUpo),              // a filing there before, a new UPO
      AskWithUpo("G4", heldBefore),            // a new filing, a UPO archived before
      retried,                                 // a filing there before, a failure
      AskWithUpo("G6", notAReceipt),           // a UPO whose receipt cannot be read
      AskWithUpo("G7", collective),            // more entries than a statement takes
      AskWithUpo("G1", otherGateway, "test"),  // the same number on another gateway
      AskWithUpo("G9", fresh),                 // a UPO another ask of the group brought
  };
  // Here the second ask meets a filing that the first ask of the same group has just made, and
  // must turn it from pending to received.
  const std::vector<archive::AskRecord> dependent = {AskWithoutUpo("G8", "302"),
                                                     AskWithUpo("G8", sameFilingTwice)};

  // Each run adds three entries: the outcomes of the independent asks, those of the dependent
  // asks, and all rows. Entries 0 to 2 come from recording one at a time and 3 to 5 from the
  // groups, hence the pairs compared at the end.
  std::vector<std::vector<std::string>> kept;
  for (const bool grouped : {false, true}) {
    // A folder for each run gives two separate archives, so neither run finds what the other
    // wrote.
    const auto opened = Open(temp_ / (grouped ? "grouped" : "each"));
    archive::Recorder recorder(*opened);
    for (const archive::AskRecord& ask : before) recorder.Record(ask);
    for (const std::vector<archive::AskRecord>* asks : {&independent, &dependent}) {
      std::vector<archive::RecordedAsk> recorded;
      if (grouped) {
        std::vector<const archive::AskRecord*> group;
        for (const archive::AskRecord& ask : *asks) group.push_back(&ask);
        for (const archive::GroupedAsk& outcome : recorder.RecordGroup(group)) {
          ASSERT_FALSE(outcome.failure.has_value()) << outcome.failure->what();
          recorded.push_back(*outcome.recorded);
        }
      } else {
        for (const archive::AskRecord& ask : *asks) recorded.push_back(recorder.Record(ask));
      }
      std::vector<std::string> outcomes;
      for (const archive::RecordedAsk& ask : recorded)
        outcomes.push_back(std::string(archive::StatusWord(ask.status)) + " " + ask.sha256.value_or("-"));
      kept.push_back(outcomes);
    }
    // The groups must have gone through at the first attempt. Otherwise equal rows would say
    // nothing about that first writing.
    EXPECT_EQ(recorder.GroupsWrittenAgain(), 0u);
    const auto asksWithUpo = opened->Db().Prepare("SELECT count(*) FROM ask WHERE upo_id IS NOT NULL");
    ASSERT_TRUE(asksWithUpo->Step());
    // OLD brings one before the groups, the independent asks bring seven (G1, G3, G4, G6, G7, G1
    // on "test" and G9), and the second ask for G8 brings the ninth.
    EXPECT_EQ(asksWithUpo->Integer(0), 9);
    kept.push_back(RowsOf(*opened));
  }
  ASSERT_EQ(kept.size(), 6u);
  EXPECT_EQ(kept[3], kept[0]);
  EXPECT_EQ(kept[4], kept[1]);
  EXPECT_EQ(kept[5], kept[2]);
  // Two empty readings would also be equal. The 150 entries of G7 give 150 rows by themselves, and
  // the filings, UPOs and asks add more.
  EXPECT_GT(kept[2].size(), 150u);
}

TEST_P(ArchiveBehaviour, QueuedAsksAreFinishedInOrderOnceCommittedInGroups) {
  constexpr int kAsks = 40;
  // Small limits, so that the asking waits for the writer and groups of several asks form.
  const archive::RecordingQueueLimits limits{
      .waitingAsks = 8, .waitingBytes = 1U << 20, .asksPerTransaction = 5};
  std::vector<archive::RecordingQueue::Finished> finished;
  {
    // The queue writes to the fixture's archive, so the block ends it before List reads from
    // there.
    archive::RecordingQueue queue(*archive_, limits);
    for (int i = 0; i < kAsks; ++i) {
      const std::string refId = "Q-" + std::to_string(i);
      if (i % 3 == 0) {
        queue.Submit(AskWithoutUpo(refId, "301"), std::nullopt);
      } else {
        // The record takes the bytes: none of the caller's must outlive the call.
        queue.Submit(AskWithUpo(refId, {}), ReceiptWith(refId));
      }
      // Takes what is ready without waiting for the rest, and WaitForAll collects the remainder
      // after the loop. Both append to one vector, so the ticket check below covers the order
      // across the two calls.
      for (auto& done : queue.TakeFinished()) finished.push_back(std::move(done));
    }
    for (auto& done : queue.WaitForAll()) finished.push_back(std::move(done));
  }
  ASSERT_EQ(finished.size(), static_cast<std::size_t>(kAsks));
  for (int i = 0; i < kAsks; ++i) {
    const archive::RecordingQueue::Finished& done = finished[static_cast<std::size_t>(i)];
    // Tickets count from 1 in the order of submission, so position 0 must hold ticket 1 and
    // position 39 ticket 40.
    EXPECT_EQ(done.ticket, static_cast<std::uint64_t>(i + 1));
    ASSERT_TRUE(done.outcome.recorded) << i << ": " << done.outcome.failure->what();
    EXPECT_EQ(done.outcome.recorded->status, i % 3 == 0 ? FilingStatus::Pending : FilingStatus::Received)
        << i;
    EXPECT_EQ(done.outcome.recorded->sha256.has_value(), i % 3 != 0) << i;
  }
  EXPECT_EQ(List().size(), static_cast<std::size_t>(kAsks));
  // Every third ask, starting with 0, has no UPO. (40 + 2) / 3 rounds 40 / 3 up to 14, which
  // leaves 26 received.
  EXPECT_EQ(List({.status = FilingStatus::Received}).size(),
            static_cast<std::size_t>(kAsks - (kAsks + 2) / 3));
}

// Each writer makes 150 filings of its own, and both record SHARED at i = 0, 10, ... 140, which is
// 15 times each. The 30 asks must end in one filing with one UPO, so 2 * 150 + 1 = 301 filings are
// expected.
TEST_P(ArchiveBehaviour, TwoWritersAtOnceLoseNothing) {
  constexpr int kAsksEach = 150;
  // Not the fixture's own folder, whose archive SetUp has already made: here the first opening is
  // to be contested too.
  const std::string folder = temp_ / "shared";
  const std::string shared = ReceiptWith("SHARED");
  std::vector<pid_t> writers;
  for (const std::string name : {"W1", "W2"}) {
    writers.push_back(InChild([&, name] {
      // Both also make the archive at the same time.
      const auto opened = Open(folder);
      archive::Recorder recorder(*opened);
      for (int i = 0; i < kAsksEach; ++i) {
        const std::string refId = name + "-" + std::to_string(i);
        const std::string upo = ReceiptWith(refId);
        recorder.Record(i % 2 == 0 ? AskWithUpo(refId, upo) : AskWithoutUpo(refId, "301"));
        if (i % 10 == 0) recorder.Record(AskWithUpo("SHARED", shared));
      }
    }));
  }
  // Waits for both writers before anything is read. What goes wrong in a child process reaches
  // this one through its exit status.
  for (const pid_t pid : writers) EXPECT_EQ(ExitStatusOf(pid), 0);
  const auto opened = Open(folder);
  std::vector<FilingSummary> filings;
  archive::Catalogue(*opened).List({}, [&](const FilingSummary& filing) { filings.push_back(filing); });
  EXPECT_EQ(filings.size(), 2u * kAsksEach + 1);
  EXPECT_EQ(archive::Catalogue(*opened).FindUpos("SHARED", {}, {}).size(), 1u);
  EXPECT_TRUE(archive::Upkeep(*opened).IntegrityProblems().empty());
}

// The writer reports each finished Record with one byte through a pipe and is killed after
// fifteen. The moment of the kill is not controlled, so it may fall in the middle of a later
// write, and what remains must still be whole filings.
TEST_P(ArchiveBehaviour, AWriterKilledAnyMomentLeavesWhatItCommittedWhole) {
  constexpr int kEntries = 300;
  constexpr int kCommitsBeforeKill = 15;
  std::array<int, 2> pipe{};
  // Made before the child starts, so that both processes hold its ends. Each then closes the one
  // it does not use.
  ASSERT_EQ(::pipe(pipe.data()), 0);
  const pid_t writer = InChild([&] {
    ::close(pipe[0]);
    // The child opens a connection of its own, because a database connection must not be carried
    // over into a child process.
    const auto opened = Open(temp_.Path().string());
    archive::Recorder recorder(*opened);
    std::vector<Entry> entries(kEntries);
    // The limit is far beyond what the test needs. The writer is meant to be stopped by the kill,
    // not to finish.
    for (int i = 0; i < 100000; ++i) {
      const std::string refId = "K-" + std::to_string(i);
      const std::string upo = ReceiptWith(refId, entries);
      recorder.Record(AskWithUpo(refId, upo));
      const char committed = 1;
      // Sent after Record has returned, so each byte counted by the parent stands for an ask
      // already recorded.
      if (::write(pipe[1], &committed, 1) != 1) return;
    }
  });
  ::close(pipe[1]);
  // With the parent's copy of the writing end closed, a writer that dies early makes read return
  // 0. The loop then ends instead of waiting forever, and the check on `seen` reports it.
  char committed = 0;
  int seen = 0;
  while (seen < kCommitsBeforeKill && ::read(pipe[0], &committed, 1) == 1) ++seen;
  ::kill(writer, SIGKILL);
  // Makes sure the writer is gone before the archive is opened again. Its exit status is ignored,
  // since it was killed on purpose.
  ExitStatusOf(writer);
  ::close(pipe[0]);
  ASSERT_EQ(seen, kCommitsBeforeKill);

  // A fresh connection sees the archive as a program started after the crash would.
  archive_ = Open(temp_.Path().string());
  EXPECT_TRUE(archive::Upkeep(*archive_).IntegrityProblems().empty());
  const std::vector<FilingSummary> filings = List();
  // At least fifteen, because the writer may have recorded more between its fifteenth byte and the
  // kill.
  EXPECT_GE(filings.size(), static_cast<std::size_t>(kCommitsBeforeKill));
  for (const FilingSummary& filing : filings) {
    EXPECT_EQ(filing.status, FilingStatus::Received) << filing.refId;
    // A filing kept only in part would show here as fewer than 300 documents.
    EXPECT_EQ(filing.documents.size(), static_cast<std::size_t>(kEntries)) << filing.refId;
  }
}

// A lock is known by its name within one archive and held for as long as the returned handle
// lives. Null means that someone else has it, which is an answer and not an error.
TEST_P(ArchiveBehaviour, ALockIsHeldByOneAtATime) {
  const auto second = Open(temp_.Path().string());
  auto held = archive_->Db().TryLock("refresh");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(second->Db().TryLock("refresh"), nullptr);
  // The handle is a temporary, so this lock is given back at the end of the statement.
  EXPECT_NE(second->Db().TryLock("another purpose"), nullptr);
  // Dropping the handle is what releases the lock, and the second connection can then take it.
  held.reset();
  EXPECT_NE(second->Db().TryLock("refresh"), nullptr);
}

// The table is built before the tests run, when there is no fixture yet, so it may hold functions
// but must not open anything itself. The names become part of the test names: GoogleTest needs
// them unique and not empty, so a new back end should get a plain name of letters and digits.
INSTANTIATE_TEST_SUITE_P(Backends, ArchiveBehaviour, testing::ValuesIn(Backends()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
