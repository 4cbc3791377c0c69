// The notice upo-fetch writes when the typed proxy cannot be made.

#include "cli/create_failure_notice.h"

#include <gtest/gtest.h>

#include <sstream>

#include "gateway/base/errors.h"
#include "gateway/typed_proxy/gate_proxy.h"

namespace {

struct Notice {
  const char* name;
  std::string notice;
  std::string line;
};

class CreateFailureLine : public testing::TestWithParam<Notice> {};

TEST_P(CreateFailureLine, IsOneLineNamingTheToolAndTheReferenceNumber) {
  EXPECT_EQ(cli::CreateFailureLine("REF-1", GetParam().notice), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Notices, CreateFailureLine,
    testing::Values(Notice{"CarriageReturnBecomesASpace", "eGATE - Create\rno room",
                           "upo-fetch: REF-1: eGATE - Create no room"},
                    Notice{"EachRunOfLineBreaksIsOneSpace", "eGATE - Create\rfirst\r\n\nsecond",
                           "upo-fetch: REF-1: eGATE - Create first second"},
                    Notice{"FinalLineBreaksAreDropped", "eGATE - Create\r\r\n",
                           "upo-fetch: REF-1: eGATE - Create"},
                    Notice{"PlainTextStaysAsItIs", "eGATE - Create", "upo-fetch: REF-1: eGATE - Create"}),
    [](const auto& param) { return std::string(param.param.name); });

std::unique_ptr<gate::GateServicePortType> ProxyThatCannotBeMade() {
  return gate::CreateGateProxy("https://127.0.0.1:1/uslugi/dokumenty/", gate::SoapTransportFactory([] {
                                 return std::unique_ptr<gate::SoapTransport>(nullptr);
                               }));
}

TEST(CreateFailureNotice, WritesOneLineANoticeWhileItLives) {
  std::ostringstream err;
  {
    cli::CreateFailureNotice notice(err);
    notice.SetRefId("REF-1");
    EXPECT_EQ(ProxyThatCannotBeMade(), nullptr);
    notice.SetRefId("REF-2");
    EXPECT_EQ(ProxyThatCannotBeMade(), nullptr);
  }
  const std::string written = err.str();
  EXPECT_EQ(written,
            "upo-fetch: REF-1: eGATE - Create The proxy has no HTTP transport\n"
            "upo-fetch: REF-2: eGATE - Create The proxy has no HTTP transport\n");
  // The gateway client's own notice is back (on standard error), so nothing more arrives here.
  EXPECT_EQ(ProxyThatCannotBeMade(), nullptr);
  EXPECT_EQ(err.str(), written);
}

}  // namespace
