// The typed road's rule for asking again: the status a refused answer carried, or the client's
// failure code; and the transport's part in it: the head it hands up, and a stop that ends a call.

#include "gateway/typed_transport/typed_retry_advice.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gateway/base/errors.h"
#include "gateway/typed_transport/http_req_resp.h"
#include "tests/support/test_gateway.h"
#include "tests/typed_transport/transport_test_support.h"

namespace {

using std::chrono::seconds;
using testgw::HttpAnswer;

const gate::WallClock::time_point kNow = gate::WallClock::time_point(seconds(1893456000));

struct FailureCase {
  const char* name;
  std::function<std::exception_ptr()> failure;
  bool worthAskingAgain;
  bool stopped = false;
  int httpStatus = 0;
};
void PrintTo(const FailureCase& row, std::ostream* out) { *out << row.name; }

template <typename Error, typename... Args>
std::function<std::exception_ptr()> Raised(Args... args) {
  return [=] { return std::make_exception_ptr(Error(args...)); };
}

std::function<std::exception_ptr()> RefusedAnswer(int status) {
  return Raised<gate::ESOAPHTTPException>("x", gate::SeenAnswer{status, "text/html", std::nullopt});
}

class TypedRetryAdviceTest : public testing::TestWithParam<FailureCase> {};

TEST_P(TypedRetryAdviceTest, TellsTransientFromFinal) {
  const gate::RetryAdvice advice = gate::TypedRoadRetryAdvice(GetParam().failure(), kNow);
  EXPECT_EQ(advice.worthAskingAgain, GetParam().worthAskingAgain);
  EXPECT_EQ(advice.stopped, GetParam().stopped);
  EXPECT_EQ(advice.httpStatus, GetParam().httpStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TypedRetryAdviceTest,
    testing::Values(
        FailureCase{"Answered", [] { return std::exception_ptr(); }, false},
        FailureCase{"CannotConnect", Raised<gate::ESOAPHTTPException>("x", int{CURLE_COULDNT_CONNECT}), true},
        FailureCase{"Silence", Raised<gate::ESOAPHTTPException>("x", int{CURLE_OPERATION_TIMEDOUT}), true},
        FailureCase{"NothingReceived", Raised<gate::ESOAPHTTPException>("x", int{CURLE_GOT_NOTHING}), true},
        FailureCase{"ReceiveFailed", Raised<gate::ESOAPHTTPException>("x", int{CURLE_RECV_ERROR}), true},
        FailureCase{"RefusedCertificate",
                    Raised<gate::ESOAPHTTPException>("x", int{CURLE_PEER_FAILED_VERIFICATION}), false},
        FailureCase{"ServiceUnavailable", RefusedAnswer(503), true, false, 503},
        FailureCase{"TooManyRequests", RefusedAnswer(429), true, false, 429},
        FailureCase{"BadGateway", RefusedAnswer(502), true, false, 502},
        FailureCase{"GatewayTimeout", RefusedAnswer(504), true, false, 504},
        FailureCase{"NotFound", RefusedAnswer(404), false, false, 404},
        // A client code that happens to equal a status is no answer's status.
        FailureCase{"CodeWithoutAnAnswer", Raised<gate::ESOAPHTTPException>("x", 503), false},
        FailureCase{"SoapFault", Raised<gate::ERemotableException>("Brak dokumentu"), false},
        FailureCase{"StoppedByTheCaller", Raised<gate::EAbort>(), false, true},
        FailureCase{"NotAGatewayError", [] { return std::make_exception_ptr(std::runtime_error("x")); },
                    false}),
    [](const auto& param) { return std::string(param.param.name); });

class TypedTransportWeatherTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { transport_test::KeepLoopbackDirect(); }

  gate::ESOAPHTTPException Refused(gate::THTTPReqResp& transport) {
    transport.SetURL(gateway_.Url());
    transport.SetSoapAction(transport_test::kAction);
    std::string response;
    return transport_test::ExpectHttpError([&] { transport.Execute("<request/>", response); });
  }

  testgw::TestGateway gateway_;
};

TEST_F(TypedTransportWeatherTest, AnAnswerRefusedForItsStatusCarriesItsHeadUp) {
  gateway_.Enqueue(testgw::Reaction::Reply(HttpAnswer(
      503, "Service Unavailable", {"Content-Type: text/html", "Retry-After: 120"}, "<html>przerwa</html>")));
  gate::THTTPReqResp transport(transport_test::TestOptions());
  const gate::ESOAPHTTPException error = Refused(transport);
  // What the log shows stays the status error.
  EXPECT_EQ(error.Message(), "Service Unavailable (503) - '" + gateway_.Url() + "'");
  EXPECT_EQ(error.StatusCode(), 503);
  ASSERT_TRUE(error.Answer());
  EXPECT_EQ(error.Answer()->status, 503);
  EXPECT_EQ(error.Answer()->contentType, "text/html");
  EXPECT_EQ(error.Answer()->retryAfter, "120");
}

TEST_F(TypedTransportWeatherTest, OnlyTheFinalAnswersRetryAfterCounts) {
  gateway_.Enqueue(testgw::Reaction::Reply(
      HttpAnswer(100, "Continue", {"Retry-After: 999"}, "", false) +
      HttpAnswer(429, "Too Many Requests", {"Content-Type: text/plain"}, "slow down")));
  gate::THTTPReqResp transport(transport_test::TestOptions());
  const gate::ESOAPHTTPException error = Refused(transport);
  ASSERT_TRUE(error.Answer());
  EXPECT_EQ(error.Answer()->status, 429);
  EXPECT_EQ(error.Answer()->retryAfter, std::nullopt);
}

TEST_F(TypedTransportWeatherTest, ATransportFailureCarriesNoAnswer) {
  gateway_.Enqueue(testgw::Reaction::CloseWithoutReply());
  gate::THTTPReqResp transport(transport_test::TestOptions());
  EXPECT_FALSE(Refused(transport).Answer());
}

// The receive time-out is far off: only the stop can end the call this soon.
TEST_F(TypedTransportWeatherTest, AStopEndsACallTheGatewayIsSilentOn) {
  gateway_.Enqueue(testgw::Reaction::Silence());
  gate::TransportOptions options = transport_test::TestOptions();
  options.receiveTimeout = std::chrono::minutes(10);
  options.requestDeadline = std::chrono::minutes(10);
  options.stopRequest = [this] { return !gateway_.Requests().empty(); };
  gate::THTTPReqResp transport(options);
  transport.SetURL(gateway_.Url());
  transport.SetSoapAction(transport_test::kAction);
  std::string response;
  EXPECT_THROW(transport.Execute("<request/>", response), gate::EAbort);
  EXPECT_FALSE(transport.Connected());
}

}  // namespace
