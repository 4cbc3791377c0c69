// The generic road's rule for asking again: the status its HTTPS client saw decides, however the
// SOAP client took that answer in; otherwise the client's failure.

#include "gateway/soap_https/https_retry_advice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gateway/base/errors.h"
#include "gateway/soap_https/https_errors.h"

namespace {

using gate::https::kCodeConnectFailed;
using gate::https::kCodeTimeout;
using std::chrono::seconds;

const gate::WallClock::time_point kNow = gate::WallClock::time_point(seconds(1893456000));

struct FailureCase {
  const char* name;
  std::function<std::exception_ptr()> failure;
  gate::SeenAnswer lastAnswer;
  bool worthAskingAgain;
  bool stopped = false;
};
void PrintTo(const FailureCase& row, std::ostream* out) { *out << row.name; }

template <typename Error, typename... Args>
std::function<std::exception_ptr()> Raised(Args... args) {
  return [=] { return std::make_exception_ptr(Error(args...)); };
}
std::exception_ptr None() { return nullptr; }

const gate::SeenAnswer kNoAnswer{};
const gate::SeenAnswer kOk{200, "text/xml", std::nullopt};
const gate::SeenAnswer kMaintenancePage{503, "text/html", "60"};

class GenericRetryAdviceTest : public testing::TestWithParam<FailureCase> {};

TEST_P(GenericRetryAdviceTest, TellsTransientFromFinal) {
  const FailureCase& row = GetParam();
  const gate::RetryAdvice advice = gate::GenericRoadRetryAdvice(row.failure(), row.lastAnswer, kNow);
  EXPECT_EQ(advice.worthAskingAgain, row.worthAskingAgain);
  EXPECT_EQ(advice.stopped, row.stopped);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, GenericRetryAdviceTest,
    testing::Values(
        FailureCase{"Answered", None, kOk, false},
        FailureCase{"CannotConnect",
                    Raised<gate::EElHTTPSConnectionShutdownError>("Connection lost", kCodeConnectFailed),
                    kNoAnswer, true},
        FailureCase{"ConnectionLost", Raised<gate::EElSSLClientConnectionLostError>("Connection lost", 104),
                    kNoAnswer, true},
        // The head of a good answer came, then the connection broke inside its body.
        FailureCase{"LostInsideAnAnswer",
                    Raised<gate::EElSSLClientConnectionLostError>("Connection lost", 104), kOk, true},
        FailureCase{"Silence", Raised<gate::EElSocketError>("Connection timeout", kCodeTimeout), kNoAnswer,
                    true},
        FailureCase{"OtherSocketError", Raised<gate::EElSocketError>("x", 1), kNoAnswer, false},
        FailureCase{"InvalidResponse", Raised<gate::EElHTTPSClientError>("x", 100359), kNoAnswer, false},
        // A 5xx is taken in: an XML body becomes the memo's status line, anything else a parse error.
        FailureCase{"XmlBodyOfA503", None, {503, "text/xml", std::nullopt}, true},
        FailureCase{"HtmlBodyOfA503", Raised<gate::EXMLDOMSyntax>("XML parse error at position 1"),
                    kMaintenancePage, true},
        FailureCase{"TooManyRequests",
                    Raised<gate::EElXMLSOAPError>("Unexpected HTTP status code: 429"),
                    {429, "text/plain", std::nullopt},
                    true},
        FailureCase{"NotFound",
                    Raised<gate::EElXMLSOAPError>("Unexpected HTTP status code: 404"),
                    {404, "text/html", std::nullopt},
                    false},
        FailureCase{"FaultStatus", None, {500, "text/xml", std::nullopt}, false},
        FailureCase{"UnreadableReply", Raised<gate::EXMLDOMSyntax>("XML parse error at position 1"), kOk,
                    false},
        FailureCase{"StoppedByTheCaller", Raised<gate::EAbort>(), kMaintenancePage, false, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(GenericRetryAdviceAnswerTest, CarriesTheStatusRetryAfterAndWhatCame) {
  const gate::RetryAdvice advice = gate::GenericRoadRetryAdvice(
      std::make_exception_ptr(gate::EXMLDOMSyntax("XML parse error at position 1")), kMaintenancePage, kNow);
  EXPECT_EQ(advice.httpStatus, 503);
  EXPECT_EQ(advice.retryAfter, seconds(60));
  EXPECT_EQ(advice.description,
            "the gateway answered HTTP 503 (an HTML page, not SOAP) and asked to wait 60 s");
}

}  // namespace
