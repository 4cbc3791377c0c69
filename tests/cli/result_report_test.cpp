// The report for people and the save-error line, without a process or a gateway.

#include "cli/result_report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Report {
  const char* name;
  cli::FetchResult result;
  // True leaves out the memo, but an error is still printed.
  bool logAlreadyShown;
  std::string out;
  std::string err;
};

class ReportForPeople : public testing::TestWithParam<Report> {};

// A received UPO gives one tab-separated line on standard output, with the saved path as a fourth
// column when there is one. A UPO that did not come leaves standard output empty, so a script
// reading it sees only received ones.
TEST_P(ReportForPeople, DataGoesToStandardOutputAndTroubleToStandardError) {
  std::ostringstream out;
  std::ostringstream err;
  cli::ReportForPeople(GetParam().result, GetParam().logAlreadyShown, out, err);
  // Both streams are compared whole, so text sent to the wrong one fails the test.
  EXPECT_EQ(out.str(), GetParam().out);
  EXPECT_EQ(err.str(), GetParam().err);
}

// With no arguments this is a received UPO that was neither saved nor failed to save; each row
// sets only what it is about.
cli::FetchResult Received(std::optional<std::string> saved = {}, std::optional<std::string> saveError = {},
                          std::string statusOpis = "OK") {
  cli::FetchResult result;
  result.refId = "REF-1";
  result.upoReceived = true;
  result.status = "200";
  result.statusOpis = std::move(statusOpis);
  result.saved = std::move(saved);
  result.saveError = std::move(saveError);
  return result;
}

cli::FetchResult NotReceived(std::string memo, std::optional<std::string> error = {}) {
  cli::FetchResult result;
  result.refId = "REF-1";
  result.status = "301";
  result.statusOpis = "W trakcie";
  result.memo = std::move(memo);
  result.error = std::move(error);
  return result;
}

// Each line of the log or error is indented by two spaces, an empty one included, so `#1 - a\n\n#2
// - b` gives three lines. In an error `\r\n` ends a line, while other control characters are
// spelled out. In the data line a tab and a line break are spelled out as well, so the status text
// cannot add a column or a row.
INSTANTIATE_TEST_SUITE_P(
    Results, ReportForPeople,
    testing::Values(
        Report{"Received", Received(), false, "REF-1\t200\tOK\n", ""},
        Report{"ReceivedAndSaved", Received("out/REF-1.xml"), false, "REF-1\t200\tOK\tout/REF-1.xml\n", ""},
        Report{"ReceivedButNotSaved", Received(std::nullopt, "Permission denied"), false, "REF-1\t200\tOK\n",
               "upo-fetch: REF-1: cannot save the UPO: Permission denied\n"},
        Report{"LogIndentedLineByLine", NotReceived("#1 - a\n\n#2 - b"), false, "",
               "upo-fetch: REF-1: no UPO received (status 301)\n  #1 - a\n  \n  #2 - b\n"},
        Report{"LogAlreadyShownIsNotRepeated", NotReceived("#1 - a"), true, "",
               "upo-fetch: REF-1: no UPO received (status 301)\n"},
        Report{"EmptyLogAddsNoLine", NotReceived(""), false, "",
               "upo-fetch: REF-1: no UPO received (status 301)\n"},
        Report{"ErrorTakesThePlaceOfTheLog", NotReceived("#1 - a", "Unexpected HTTP status code: 404."),
               false, "",
               "upo-fetch: REF-1: no UPO received (status 301)\n  Unexpected HTTP status code: 404.\n"},
        Report{"ErrorShownEvenWhenTheLogWas", NotReceived("#1 - a", "Connection lost."), true, "",
               "upo-fetch: REF-1: no UPO received (status 301)\n  Connection lost.\n"},
        // Text from outside stays in its column and on its line, and sends a terminal nothing.
        Report{"ControlCharactersOfTheGatewayWrittenOut",
               Received(std::nullopt, std::nullopt, "OK\tREF-2\n\x1b[2J"), false,
               "REF-1\t200\tOK\\tREF-2\\n\\x1b[2J\n", ""},
        Report{
            "ErrorLinesEachIndentedAndWrittenOut",
            NotReceived("", "Opening and ending tag mismatch\r\nLine: 3\r\n<a>\x1b]0;x\x07</b>"), false, "",
            "upo-fetch: REF-1: no UPO received (status 301)\n  Opening and ending tag mismatch\n  Line: 3\n"
            "  <a>\\x1b]0;x\\x07</b>\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// The log keeps what the commands wrote; the echo writes out what would move the cursor or start a
// new line, so that a gateway's text cannot forge a line or drive the terminal.
TEST(EchoLogLines, WritesControlCharactersOutOneMemoLineALine) {
  std::ostringstream log;
  const std::vector<std::string> lines = {"#1 - opis\t\x1b[2Jbramki\xC2\x9B", "#2 - dwie\r\nlinie", ""};
  cli::EchoLogLines(lines, log);
  EXPECT_EQ(log.str(), "#1 - opis\\t\\x1b[2Jbramki\\u009b\n#2 - dwie\nlinie\n\n");
}

TEST(ReportSaveError, OneLineOnlyWhenSavingFailed) {
  // The same stream serves both calls. The first must leave it empty, so the second comparison
  // sees the error line alone.
  std::ostringstream err;
  cli::ReportSaveError(Received("out/REF-1.xml"), err);
  EXPECT_EQ(err.str(), "");
  cli::ReportSaveError(Received(std::nullopt, "out/REF-1.xml already holds the UPO of REF/1"), err);
  EXPECT_EQ(err.str(),
            "upo-fetch: REF-1: cannot save the UPO: out/REF-1.xml already holds the UPO of REF/1\n");
}

TEST(ReportOtherReferenceNumber, OneLineOnlyForAUpoOfAnotherNumber) {
  std::ostringstream err;
  cli::FetchResult result = Received();
  cli::ReportOtherReferenceNumber(result, err);
  EXPECT_EQ(err.str(), "");
  // The number comes from the UPO and here carries a line break with a forged message after it.
  // The break must come out as the two characters `\n`, which keeps the whole text on the one line
  // that reports the mismatch.
  result.otherRefId = "REF-2\nupo-fetch: REF-1: signature valid";
  cli::ReportOtherReferenceNumber(result, err);
  EXPECT_EQ(err.str(),
            "upo-fetch: REF-1: the UPO is for another reference number: REF-2\\nupo-fetch: REF-1: signature "
            "valid\n");
}

}  // namespace
