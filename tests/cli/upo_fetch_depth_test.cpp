// Documents nested far past the readers' depth limit, from a hostile gateway or in a saved file:
// each ends as that reader's usual error and exit 1, never as a crash, and no UPO is taken in.

#include <string>

#include "tests/cli/upo_fetch_fixture.h"
#include "tests/support/gateway_answers.h"

namespace upofetchtest {
namespace {

constexpr int kFarPastTheLimit = 300'000;

std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "<a>";
  for (int i = 0; i < levels; ++i) text += "</a>";
  return text;
}

std::string DeepBodyAnswer() {
  const std::string body =
      "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
      "<soapenv:Body>" +
      Nested(kFarPastTheLimit) + "</soapenv:Body></soapenv:Envelope>";
  return testgw::HttpAnswer(200, "OK", {"Content-Type: text/xml; charset=utf-8"}, body);
}

std::string DeepUpo() { return "<Potwierdzenie>" + Nested(kFarPastTheLimit) + "</Potwierdzenie>"; }

struct DeepAnswer {
  const char* name;
  const char* road;
  std::string (*answer)();
  // In the JSON line: the parse error, or on the typed road the log's usual line for a UPO that
  // does not load, which gives no reason.
  const char* says;
};

constexpr const char* kTooDeep = "Excessive depth in document";
constexpr const char* kUpoNotLoaded = "Brak informacji dodatkowytch";
std::string DeepUpoAnswer() { return testgw::RequestUpoHttpAnswer(DeepUpo(), 200, "OK"); }

class UpoFetchDeepAnswer : public UpoFetchTest, public testing::WithParamInterface<DeepAnswer> {};

TEST_P(UpoFetchDeepAnswer, FailsWithTheRoadsUsualErrorAndSavesNothing) {
  gateway.Enqueue(Reaction::Reply(GetParam().answer()));
  const auto result = Fetch({"--road", GetParam().road, "--json", "--out", dir / "upo.xml", "REF-1"});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  ASSERT_EQ(JsonLines(result.out).size(), 1u) << result.out;
  const nlohmann::json line = JsonLines(result.out)[0];
  EXPECT_FALSE(line["upoReceived"].get<bool>());
  EXPECT_NE(line.dump().find(GetParam().says), std::string::npos) << line.dump();
  EXPECT_FALSE(fs::exists(dir / "upo.xml"));
}

INSTANTIATE_TEST_SUITE_P(Answers, UpoFetchDeepAnswer,
                         testing::Values(DeepAnswer{"RioDeepBody", "rio", DeepBodyAnswer, kTooDeep},
                                         DeepAnswer{"SoapDeepBody", "soap", DeepBodyAnswer, kTooDeep},
                                         DeepAnswer{"RioDeepUpo", "rio", DeepUpoAnswer, kUpoNotLoaded},
                                         DeepAnswer{"SoapDeepUpo", "soap", DeepUpoAnswer, kTooDeep}),
                         [](const testing::TestParamInfo<DeepAnswer>& row) {
                           return std::string(row.param.name);
                         });

TEST_F(UpoFetchTest, DeepSavedFileIsNotVerifiedAndNotPrinted) {
  testgw::WriteFileBytes(dir / "deep.xml", DeepUpo());
  const auto verified = testproc::Run(UPO_FETCH_PATH, {"--verify-file", dir / "deep.xml"});
  EXPECT_EQ(verified.exitCode, 1) << verified.err;
  EXPECT_NE(verified.out.find("Excessive depth in document"), std::string::npos) << verified.out;

  const auto printed =
      testproc::Run(UPO_FETCH_PATH, {"--pdf-from", dir / "deep.xml", "--pdf", dir / "deep.pdf"});
  EXPECT_EQ(printed.exitCode, 1) << printed.err;
  EXPECT_NE(printed.err.find("Excessive depth in document"), std::string::npos) << printed.err;
  EXPECT_FALSE(fs::exists(dir / "deep.pdf"));
}

}  // namespace
}  // namespace upofetchtest
