// upo-fetch run as a process against the local TLS gateway.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/cli/process_runner.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/test_gateway.h"

namespace {

namespace fs = std::filesystem;
using testgw::Reaction;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class UpoFetchTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("upo-fetch-test-" + std::to_string(::getpid()) + "-" +
                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  testproc::ProcessResult Fetch(std::vector<std::string> args) {
    std::vector<std::string> all{"--url", gateway.Url(), "--cafile", testgw::TestPki::Get().rootCaFile};
    all.insert(all.end(), args.begin(), args.end());
    return testproc::Run(UPO_FETCH_PATH, all);
  }

  testgw::TestGateway gateway;
  fs::path dir;
};

TEST_F(UpoFetchTest, JsonLineOfAReceivedUpoInEitherCarrier) {
  const std::string upo = testgw::SampleUpo();
  for (auto carrier : {testgw::UpoCarrier::Cdata, testgw::UpoCarrier::EscapedText}) {
    gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(upo, 200, "Dokument przyjęty", carrier)));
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
    EXPECT_EQ(memo.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    EXPECT_EQ(memo.find('\r'), std::string::npos);
    const std::string saved = ReadFile(out);
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(saved.find("Potwierdzenie"), std::string::npos);
  }
}

TEST_F(UpoFetchTest, UpoBytesGoToStandardOutputWhenNothingElseIsAsked) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  auto toStdout = Fetch({"REF-1"});
  ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
  auto toFile = Fetch({"--out", (dir / "u.xml").string(), "REF-1"});
  ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
  EXPECT_EQ(toStdout.out, ReadFile(dir / "u.xml"));
}

TEST_F(UpoFetchTest, BatchKeepsInputOrderAndFailsWhenAnyFilingHasNoUpo) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  gateway.Enqueue(Reaction::Reply(testgw::HttpAnswer(
      500, "Internal Server Error", {"Content-Type: text/xml; charset=utf-8", "Connection: close"},
      testgw::FaultEnvelope("Brak dokumentu"))));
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
  EXPECT_EQ(a["saved"], (dir / "upo" / "A_1.xml").string());
  EXPECT_TRUE(fs::exists(dir / "upo" / "A_1.xml"));
  EXPECT_EQ(b["refId"], "../../etc/passwd");
  EXPECT_EQ(b["upoReceived"], false);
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
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir / "out"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".._x.xml", "_...xml"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(UpoFetchTest, VerboseEchoesTheLogOnStandardError) {
  gateway.Enqueue(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, "OK")));
  auto run = Fetch({"-v", "--json", "REF-1"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_NE(run.err.find("#4 Zadano : REF-1\n"), std::string::npos) << run.err;
}

TEST_F(UpoFetchTest, UsageErrorsSendNothing) {
  std::vector<std::vector<std::string>> cases = {{"--out", "x.xml", "A", "B"},
                                                 {"--bogus", "A"},
                                                 {"--lang"},
                                                 {"--lang", "fr", "A"},
                                                 {"--from-file", (dir / "missing.txt").string()},
                                                 {},
                                                 {"--road", "http", "A"},
                                                 {"--cafile", (dir / "missing.pem").string(), "A"}};
  for (const auto& args : cases) {
    auto run = Fetch(args);
    EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(args);
    EXPECT_NE(run.err.find("Usage: upo-fetch"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  EXPECT_EQ(gateway.Connections(), 0);
}

TEST_F(UpoFetchTest, SoapRoadBatchReusesOneConnectionAndReportsErrorsAsTheErrorBoxWould) {
  const std::string kept =
      testgw::HttpAnswer(200, "OK", {"Content-Type: text/xml; charset=utf-8"},
                         testgw::RequestUpoResponseEnvelope(testgw::SampleUpo(), 200, "OK"));
  gateway.Enqueue({Reaction::Reply(kept, true), Reaction::Reply(kept, true),
                   Reaction::Reply(testgw::HttpAnswer(404, "Not Found", {}, ""), true)});
  auto run = Fetch({"--road", "soap", "--json", "--lang", "de", "A", "B", "C"});
  EXPECT_EQ(run.exitCode, 1);
  std::istringstream lines(run.out);
  std::vector<nlohmann::json> results;
  for (std::string line; std::getline(lines, line);) results.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0]["road"], "soap");
  EXPECT_EQ(results[1]["upoReceived"], true);
  EXPECT_EQ(results[2]["error"], "Unexpected HTTP status code: 404.");
  EXPECT_EQ(results[2]["status"], "?");
  EXPECT_EQ(gateway.CompletedHandshakes(), 1);
  EXPECT_NE(gateway.Requests().at(0).bytes.find("<ns:language>de</ns:language>"), std::string::npos);
}

TEST(UpoFetch, HelpAndVersionSucceed) {
  auto help = testproc::Run(UPO_FETCH_PATH, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--out-dir"), std::string::npos);
  auto version = testproc::Run(UPO_FETCH_PATH, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_NE(version.out.find("upo-fetch"), std::string::npos);
}

}  // namespace
