// upo-fetch run as a process against the local TLS gateway.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "tests/cli/upo_fetch_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_gateway.h"

namespace {

using namespace upofetchtest;
namespace fs = std::filesystem;

// One row of the carrier suite. The carrier goes to RequestUpoHttpAnswer and decides how the UPO
// is embedded in the gateway's answer, while the name is only for test names and failure messages.
// As in the tests below, the answer has to be queued before Fetch starts the process, because the
// process asks the gateway while Fetch is running.
struct Carrier {
  const char* name;
  testgw::UpoCarrier carrier;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the same namespace as
// Carrier. Without it a failure would show the row as raw bytes.
void PrintTo(const Carrier& entry, std::ostream* out) { *out << entry.name; }

class UpoFetchCarrier : public UpoFetchTest, public testing::WithParamInterface<Carrier> {};

// Both carriers must give the same result. The parse takes the whole of standard output and throws
// on anything after the first value, so this also proves that --json writes a single object and
// nothing else.
TEST_P(UpoFetchCarrier, JsonLineOfAReceivedUpo) {
  const std::string upo = testgw::SampleUpo();
  gateway.Enqueue(
      Reaction::Reply(testgw::RequestUpoHttpAnswer(upo, 200, "Dokument przyjęty", GetParam().carrier)));
  const fs::path out = dir / "upo.xml";
  auto run = Fetch({"--json", "--out", out.string(), "REF-1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto line = nlohmann::json::parse(run.out);
  EXPECT_EQ(line["refId"], "REF-1");
  EXPECT_EQ(line["road"], "rio");
  EXPECT_EQ(line["upoReceived"], true);
  EXPECT_EQ(line["status"], "200");
  EXPECT_EQ(line["statusOpis"], "Dokument przyjęty");
  EXPECT_TRUE(line["error"].is_null());
  EXPECT_EQ(line["saved"], out.string());
  const std::string memo = line["memo"];
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
  // memo must have a bare line feed after the XML declaration and no carriage return anywhere; for
  // the saved file the line ending after the declaration is left open.
  EXPECT_EQ(memo.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
  EXPECT_EQ(memo.find('\r'), std::string::npos);
  const std::string saved = ReadFile(out);
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_NE(saved.find("Potwierdzenie"), std::string::npos);
}

// The lambda supplies the last part of each test name, such as JsonLineOfAReceivedUpo/Cdata.
// GoogleTest accepts only letters, digits and underscores there, and the names must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Carriers, UpoFetchCarrier,
                         testing::Values(Carrier{"Cdata", testgw::UpoCarrier::Cdata},
                                         Carrier{"EscapedText", testgw::UpoCarrier::EscapedText}),
                         [](const auto& param) { return std::string(param.param.name); });

// Two runs take one queued answer each, with the same content. Standard output must equal the
// saved file byte for byte, so even a closing newline added for the terminal would fail here.
TEST_F(UpoFetchTest, UpoBytesGoToStandardOutputWhenNothingElseIsAsked) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  auto toStdout = Fetch({"REF-1"});
  ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
  auto toFile = Fetch({"--out", (dir / "u.xml").string(), "REF-1"});
  ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
  EXPECT_EQ(toStdout.out, ReadFile(dir / "u.xml"));
}

// One filing gets its UPO and the other a SOAP fault: the first is still saved and reported, but
// the run as a whole exits 1.
TEST_F(UpoFetchTest, BatchKeepsInputOrderAndFailsWhenAnyFilingHasNoUpo) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  gateway.Enqueue(Reaction::Reply(testgw::HttpAnswer(
      500, "Internal Server Error", {"Content-Type: text/xml; charset=utf-8", "Connection: close"},
      testgw::FaultEnvelope("Brak dokumentu"))));
  // The blank line in the middle must be skipped, not asked for. Only two answers are queued, and
  // exactly two result lines are expected for the three lines of input.
  std::ofstream(dir / "refs.txt") << "A/1\n\n../../etc/passwd\n";
  auto run =
      Fetch({"--json", "--out-dir", (dir / "upo").string(), "--from-file", (dir / "refs.txt").string()});
  EXPECT_EQ(run.exitCode, 1);
  std::istringstream lines(run.out);
  std::string first, second, extra;
  ASSERT_TRUE(std::getline(lines, first));
  ASSERT_TRUE(std::getline(lines, second));
  EXPECT_FALSE(std::getline(lines, extra));
  auto a = nlohmann::json::parse(first);
  auto b = nlohmann::json::parse(second);
  EXPECT_EQ(a["refId"], "A/1");
  // The slash in A/1 becomes an underscore, giving A_1.xml, while refId in the JSON line keeps the
  // number as it was typed.
  EXPECT_EQ(a["saved"], (dir / "upo" / "A_1.xml").string());
  EXPECT_TRUE(fs::exists(dir / "upo" / "A_1.xml"));
  EXPECT_EQ(b["refId"], "../../etc/passwd");
  EXPECT_EQ(b["upoReceived"], false);
  // A fault carries no status of its own, so the status is reported as "?" and the fault's text is
  // found at the end of the memo.
  EXPECT_EQ(b["status"], "?");
  EXPECT_TRUE(b["saved"].is_null());
  EXPECT_EQ(b["memo"],
            "#1 - \"requestUPO.Create\"\n#2 - Get_eUPO()\n#3 - before: gate.requestUPO(req)\n"
            "#4 Zadano : ../../etc/passwd\n#5 \"gate.requestUPO(req)\"\nObiekt zwrócił komunikat błędu:\n"
            "Brak dokumentu");
}

TEST_F(UpoFetchTest, OutDirNamesNeverLeaveTheFolder) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  auto run = Fetch({"--json", "--out-dir", (dir / "out").string(), "..", "../x"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The slash in "../x" turns into an underscore, giving ".._x.xml". The bare ".." gets an
  // underscore in front, giving "_...xml". The expected list is in byte order, where a dot sorts
  // before an underscore, and not in the order of the arguments.
  EXPECT_EQ(FolderNames(dir / "out"), (std::vector<std::string>{".._x.xml", "_...xml"}));
  // The test's folder may hold one entry, the out folder itself. A file written through ".." would
  // land beside it and make the count 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Names are made character by character, and a name taken earlier in the run stays with its UPO.
TEST_F(UpoFetchTest, OutDirNamesAreMadeByCharacterAndNeverOverwriteEachOther) {
  // The first two filings get the same document and the third gets another one. The size
  // comparison at the end can reveal an overwrite only as long as SampleUpo(4096) differs in
  // length from SampleUpo().
  const std::string first = testgw::SampleUpo();
  const std::string second = testgw::SampleUpo(4096);
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(first, 200, "OK")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(first, 200, "OK")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(second, 200, "OK")));
  const fs::path out = dir / "out";
  auto run = Fetch({"--json", "--out-dir", out.string(), "Zażółć", "A/1", "A_1"});
  EXPECT_EQ(run.exitCode, 1);
  // The four Polish letters in "Zażółć" give four underscores, one for each character. Replacing
  // byte by byte would give eight, since each of them takes two bytes in UTF-8.
  EXPECT_EQ(FolderNames(out), (std::vector<std::string>{"A_1.xml", "Za____.xml"}));
  auto lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["saved"], (out / "A_1.xml").string());
  // A/1 has already taken A_1.xml, so the UPO for A_1 counts as received but has no saved path.
  // The reason goes to standard error and the exit code is 1.
  EXPECT_EQ(lines[2]["upoReceived"], true);
  EXPECT_TRUE(lines[2]["saved"].is_null());
  EXPECT_NE(run.err.find("upo-fetch: A_1: cannot save the UPO: "), std::string::npos) << run.err;
  EXPECT_EQ(fs::file_size(out / "A_1.xml"), fs::file_size(out / "Za____.xml"));
}

TEST_F(UpoFetchTest, VerboseEchoesTheLogOnStandardError) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  auto run = Fetch({"-v", "--json", "REF-1"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_NE(run.err.find("#4 Zadano : REF-1\n"), std::string::npos) << run.err;
}

// It is put into URLs given on the command line and then searched for in standard error, so that a
// refusal which quotes the URL with its password is caught.
constexpr const char* kPassword = "s3cr3t-pass";

// Arguments name the test's folder as %DIR%, the gateway's URL as %URL% and that URL without its
// scheme as %HOST%.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};
void PrintTo(const UsageCase& entry, std::ostream* out) { *out << entry.name; }

class UpoFetchUsageError : public UpoFetchTest, public testing::WithParamInterface<UsageCase> {
 protected:
  std::string Placed(std::string arg) {
    const std::string url = gateway.Url();
    for (const auto& [token, value] : {std::pair<std::string, std::string>{"%DIR%", dir.string()},
                                       {"%URL%", url},
                                       {"%HOST%", url.substr(std::string_view("https://").size())}}) {
      if (auto at = arg.find(token); at != std::string::npos) arg.replace(at, token.size(), value);
    }
    return arg;
  }
};

// Every row must be refused before the network is touched: exit code 2, the usage text on standard
// error and nothing on standard output. Counting connections is stricter than counting requests,
// as it would also show a connection that was opened and then dropped.
TEST_P(UpoFetchUsageError, SendsNothing) {
  std::ofstream(dir / "empty.pem").flush();
  std::ofstream(dir / "no-certificate.pem") << "just text, no PEM block\n";
  // A byte order mark followed by empty lines, one of them ending in CRLF. After the mark and the
  // line endings are taken off, no reference number is left, so the file counts as empty input.
  std::ofstream(dir / "no-refs.txt") << "\xEF\xBB\xBF\n\r\n\n";
  std::vector<std::string> args;
  for (const std::string& arg : GetParam().args) args.push_back(Placed(arg));
  auto run = Fetch(args);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("Usage: upo-fetch"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(kPassword), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(gateway.Connections(), 0);
}

// Uses %HOST% and not %URL%, because the user name and password belong between the scheme and the
// host.
const std::string kUrlWithPassword = "https://user:" + std::string(kPassword) + "@%HOST%";

// Rows that name empty.pem or no-certificate.pem use files the test has just written, so they are
// not refused for a missing file. The line break row matters because a URL copied unchecked into a
// request could start a header line of its own. Rows for URLs with a user name or password appear
// with and without --road soap, so both roads have to refuse them.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UpoFetchUsageError,
    testing::Values(
        UsageCase{"OutWithTwoReferenceNumbers", {"--out", "x.xml", "A", "B"}},
        UsageCase{"PdfWithTwoReferenceNumbers", {"--pdf", "%DIR%/x.pdf", "A", "B"}},
        UsageCase{"PdfWithPdfDir", {"--pdf", "%DIR%/x.pdf", "--pdf-dir", "%DIR%/p", "A"}},
        UsageCase{"PdfFromWithoutPdf", {"--pdf-from", "%DIR%/empty.pem"}},
        UsageCase{"PdfFromWithReferenceNumber",
                  {"--pdf-from", "%DIR%/empty.pem", "--pdf", "%DIR%/x.pdf", "A"}},
        UsageCase{"PdfFromWithJson", {"--json", "--pdf-from", "%DIR%/empty.pem", "--pdf", "%DIR%/x.pdf"}},
        UsageCase{"UnknownOption", {"--bogus", "A"}}, UsageCase{"OptionWithoutValue", {"--lang"}},
        UsageCase{"UnknownLanguage", {"--lang", "fr", "A"}},
        UsageCase{"UnreadableFromFile", {"--from-file", "%DIR%/missing.txt"}},
        UsageCase{"FromFileWithoutReferenceNumber", {"--from-file", "%DIR%/no-refs.txt"}},
        UsageCase{"NoReferenceNumber", {}}, UsageCase{"UnknownRoad", {"--road", "http", "A"}},
        UsageCase{"MissingCaFile", {"--cafile", "%DIR%/missing.pem", "A"}},
        UsageCase{"FolderAsCaFile", {"--cafile", "%DIR%", "A"}},
        UsageCase{"EmptyCaFile", {"--cafile", "%DIR%/empty.pem", "A"}},
        UsageCase{"CaFileWithoutCertificate", {"--cafile", "%DIR%/no-certificate.pem", "A"}},
        UsageCase{"UrlWithLineBreak", {"--url", "%URL%\r\nX-Injected: 1", "A"}},
        UsageCase{"UrlWithControlCharacter", {"--road", "soap", "--url", "%URL%\x7F", "A"}},
        UsageCase{"UrlWithNul", {"--url", "%URL%\x01", "A"}},
        UsageCase{"UrlWithPasswordRio", {"--url", kUrlWithPassword, "A"}},
        UsageCase{"UrlWithPasswordSoap", {"--road", "soap", "--url", kUrlWithPassword, "A"}},
        UsageCase{"UrlWithUserName", {"--url", "https://user@%HOST%", "A"}},
        UsageCase{"UrlWithUserNameSoap", {"--road", "soap", "--url", "https://user@%HOST%", "A"}}),
    [](const auto& param) { return std::string(param.param.name); });

// The file starts with a byte order mark and ends its line with CRLF, so text has to be removed
// from both ends of the line to get REF-1.
TEST_F(UpoFetchTest, ByteOrderMarkIsNoPartOfTheFirstReferenceNumber) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  std::ofstream(dir / "refs.txt") << "\xEF\xBB\xBFREF-1\r\n";
  auto run = Fetch({"--json", "--from-file", (dir / "refs.txt").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(JsonLines(run.out).at(0)["refId"], "REF-1");
  // The angle brackets on both sides make this an exact match of the element's text as sent, so a
  // leftover mark or carriage return would break it even if the JSON line looked right.
  EXPECT_NE(gateway.Requests().at(0).bytes.find(">REF-1<"), std::string::npos);
}

// The generic road keeps to its own HTTPS client: the typed road's library, and the two dozen it
// brings, are loaded neither at start nor while it asks. The dynamic loader's own account (its
// LD_DEBUG output on standard error) says what was loaded; the typed road shows it is seen.
TEST_F(UpoFetchTest, OnlyTheTypedRoadLoadsItsHttpLibrary) {
  ::setenv("LD_DEBUG", "files", 1);
  // The runs are collected first and checked only after LD_DEBUG is unset. A failing ASSERT
  // returns from the test at once and would otherwise leave the variable set for the processes of
  // later tests.
  std::map<std::string, testproc::ProcessResult> runs;
  for (const char* road : {"soap", "rio"}) {
    gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
    runs.emplace(road, Fetch({"--road", road, "REF-1"}));
  }
  ::unsetenv("LD_DEBUG");
  for (const auto& [road, run] : runs) {
    ASSERT_EQ(run.exitCode, 0) << road << ": " << run.err;
    // This is the control: libxml2 must show up on both roads. If the loader wrote no account at
    // all, the absence of libcurl on the soap road would prove nothing.
    ASSERT_NE(run.err.find("libxml2.so"), std::string::npos) << road << ": no loader account";
  }
  EXPECT_EQ(runs.at("soap").err.find("libcurl.so"), std::string::npos);
  EXPECT_NE(runs.at("rio").err.find("libcurl.so"), std::string::npos);
}

// The UPO goes to standard output; when it cannot arrive there, the run has failed.
struct StdoutCase {
  const char* name;
  testproc::StdoutTarget target;
};
void PrintTo(const StdoutCase& entry, std::ostream* out) { *out << entry.name; }

class UpoFetchStdout : public UpoFetchTest, public testing::WithParamInterface<StdoutCase> {};

// Fetching works here and only the delivery fails, so a program that ignored write errors would
// exit 0 with the UPO lost. For the closed pipe, the message and exit code 1 also show that the
// process outlives the failed write and is not ended by SIGPIPE.
TEST_P(UpoFetchStdout, FailedWriteIsReportedAndFails) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  auto run = Fetch({"REF-1"}, GetParam().target);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("upo-fetch: cannot write to standard output"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Targets, UpoFetchStdout,
                         testing::Values(StdoutCase{"FullDevice", testproc::StdoutTarget::FullDevice},
                                         StdoutCase{"ClosedPipe", testproc::StdoutTarget::ClosedPipe}),
                         [](const auto& param) { return std::string(param.param.name); });

class UpoFetchRoad : public UpoFetchTest, public testing::WithParamInterface<const char*> {};

// Status 200 alone does not make a UPO. With an empty document both roads must report upoReceived
// false and exit 1, while still passing on the status as received.
TEST_P(UpoFetchRoad, StatusOkWithAnEmptyUpoIsNoUpo) {
  const char* road = GetParam();
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer("", 200, "OK")));
  const fs::path out = dir / road;
  auto run = Fetch({"--road", road, "--json", "--out-dir", out.string(), "REF-1"});
  EXPECT_EQ(run.exitCode, 1);
  auto line = JsonLines(run.out).at(0);
  EXPECT_EQ(line["upoReceived"], false);
  EXPECT_EQ(line["status"], "200");
  EXPECT_TRUE(line["saved"].is_null());
  // The output folder may be missing or present but empty. The existence check comes first because
  // is_empty throws for a path that does not exist.
  EXPECT_FALSE(fs::exists(out) && !fs::is_empty(out));
}

INSTANTIATE_TEST_SUITE_P(Roads, UpoFetchRoad, testing::Values("rio", "soap"),
                         [](const auto& param) { return std::string(param.param); });

// With -v the log on standard error is the memo, line for line, as the memo holds it.
struct VerboseCase {
  const char* name;
  const char* road;
  std::string answer;
};
void PrintTo(const VerboseCase& entry, std::ostream* out) { *out << entry.name; }

class UpoFetchVerbose : public UpoFetchTest, public testing::WithParamInterface<VerboseCase> {};

// Standard error must equal the memo plus one newline, so any further diagnostic, or a line break
// changed on the way, fails the test. The exit code is 1 because no row's answer holds a UPO.
TEST_P(UpoFetchVerbose, LogIsTheMemoAsItHoldsIt) {
  gateway.Enqueue(Reaction::Reply(GetParam().answer));
  auto run = Fetch({"-v", "--json", "--road", GetParam().road, "REF-1"});
  EXPECT_EQ(run.exitCode, 1);
  const std::string memo = JsonLines(run.out).at(0)["memo"];
  // Without this, an empty memo and a log of one bare newline would pass the comparison below.
  EXPECT_FALSE(memo.empty());
  EXPECT_EQ(run.err, memo + "\n");
}

// The SoapWithoutUpo row has a line break inside its status text, which tests that a value
// spanning lines appears in the log just as it does in the memo.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpoFetchVerbose,
    testing::Values(
        VerboseCase{
            "SoapFault", "soap",
            testgw::HttpAnswer(500, "Internal Server Error", {"Content-Type: text/xml; charset=utf-8"},
                               testgw::FaultEnvelope("Brak dokumentu"))},
        VerboseCase{
            "SoapWithoutUpo", "soap",
            testgw::HttpAnswer(
                200, "OK", {"Content-Type: text/xml; charset=utf-8"},
                "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                "xmlns:ns=\"http://x/\"><soapenv:Body><ns:requestUPOResponse><ns:status>301</ns:status>"
                "<ns:statusOpis>W toku\r\nprzetwarzania</ns:statusOpis></ns:requestUPOResponse>"
                "</soapenv:Body></soapenv:Envelope>")},
        VerboseCase{
            "RioFault", "rio",
            testgw::HttpAnswer(500, "Internal Server Error", {"Content-Type: text/xml; charset=utf-8"},
                               testgw::FaultEnvelope("Brak dokumentu"))}),
    [](const auto& param) { return std::string(param.param.name); });

// Three filings go over one connection: the handshake count must stay at 1 although the last
// answer is a 404. That error fails the run but leaves the first two results intact.
TEST_F(UpoFetchTest, SoapRoadBatchReusesOneConnectionAndReportsErrorsAsTheErrorBoxWould) {
  const std::string kept =
      testgw::HttpAnswer(200, "OK", {"Content-Type: text/xml; charset=utf-8"},
                         testgw::RequestUpoResponseEnvelope(testgw::SampleUpo(), 200, "OK"));
  gateway.Enqueue({Reaction::Reply(kept, true), Reaction::Reply(kept, true),
                   Reaction::Reply(testgw::HttpAnswer(404, "Not Found", {}, ""), true)});
  auto run = Fetch({"--road", "soap", "--json", "--lang", "de", "A", "B", "C"});
  EXPECT_EQ(run.exitCode, 1);
  const std::vector<nlohmann::json> results = JsonLines(run.out);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0]["road"], "soap");
  EXPECT_EQ(results[1]["upoReceived"], true);
  // The message is in English although --lang is de: the language is passed on in the request, as
  // the last check shows, and does not translate this error.
  EXPECT_EQ(results[2]["error"], "Unexpected HTTP status code: 404.");
  EXPECT_EQ(results[2]["status"], "?");
  EXPECT_EQ(gateway.CompletedHandshakes(), 1);
  EXPECT_NE(gateway.Requests().at(0).bytes.find("<ns:language>de</ns:language>"), std::string::npos);
}

// Needs neither fixture nor gateway. Both options must succeed without a reference number, whereas
// an empty command line is a usage error with exit code 2.
TEST(UpoFetch, HelpAndVersionSucceed) {
  auto help = testproc::Run(UPO_FETCH_PATH, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--out-dir"), std::string::npos);
  auto version = testproc::Run(UPO_FETCH_PATH, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_NE(version.out.find("upo-fetch"), std::string::npos);
}

}  // namespace
