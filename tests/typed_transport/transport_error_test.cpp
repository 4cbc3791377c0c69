// Failures of the HTTP client itself all end in "%s - URL:%s - SOAPAction:%s".

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "gateway/typed_transport/http_req_resp.h"
#include "tests/support/test_gateway.h"
#include "tests/typed_transport/transport_test_support.h"

namespace {

using transport_test::ExpectHttpError;

constexpr std::chrono::seconds kSilenceTestLimit{3};

testgw::Reaction LateReply(const std::string& body, std::chrono::milliseconds delay) {
  testgw::Reaction late = testgw::Reaction::Reply(transport_test::XmlAnswer(200, "OK", body));
  late.delay = delay;
  return late;
}

// The transport error's shape: a non-empty client text of one line, then the URL and action.
void ExpectTransportError(const gate::ESOAPHTTPException& error, const std::string& url,
                          const std::string& shownAction) {
  const std::string tail = " - URL:" + url + " - SOAPAction:" + shownAction;
  const std::string& message = error.Message();
  ASSERT_TRUE(message.ends_with(tail)) << message;
  const std::string text = message.substr(0, message.size() - tail.size());
  EXPECT_FALSE(text.empty()) << message;
  EXPECT_LE(text.size(), 255u);
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << message;
  EXPECT_GT(error.StatusCode(), 0);
}

class TransportErrorTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { transport_test::KeepLoopbackDirect(); }

  gate::ESOAPHTTPException Fail(gate::THTTPReqResp& transport, const std::string& url,
                                const std::string& action = transport_test::kAction) {
    transport.SetURL(url);
    transport.SetSoapAction(action);
    std::string response;
    auto error = ExpectHttpError([&] { transport.Execute("<request/>", response); });
    EXPECT_FALSE(transport.Connected());
    return error;
  }
};

struct ActionShown {
  const char* action;
  const char* shown;
};

class RefusedConnectionTest : public TransportErrorTest, public testing::WithParamInterface<ActionShown> {};

TEST_P(RefusedConnectionTest, ClosedPortGivesTheClientTextUrlAndAction) {
  std::string url;
  {
    testgw::TestGateway gone;
    url = gone.Url();
  }  // the port is closed now
  gate::THTTPReqResp transport(transport_test::TestOptions());
  auto error = Fail(transport, url, GetParam().action);
  ExpectTransportError(error, url, GetParam().shown);
  EXPECT_EQ(error.StatusCode(), CURLE_COULDNT_CONNECT);
}

INSTANTIATE_TEST_SUITE_P(Actions, RefusedConnectionTest,
                         testing::Values(ActionShown{"urn:requestUPO", "urn:requestUPO"},
                                         ActionShown{"", "\"\""}));

struct CertificateCase {
  const char* name;
  testgw::ServerCertificate certificate;
  enum class Trust { TestRoot, IntermediateOnly, SystemStore } trust;
};

std::ostream& operator<<(std::ostream& out, const CertificateCase& c) { return out << c.name; }

class CertificateRefusedTest : public TransportErrorTest,
                               public testing::WithParamInterface<CertificateCase> {};

TEST_P(CertificateRefusedTest, HandshakeIsRefusedBeforeTheRequestLeaves) {
  testgw::TestGateway gateway({.certificate = GetParam().certificate});
  gate::TransportOptions options = transport_test::TestOptions();
  switch (GetParam().trust) {
    case CertificateCase::Trust::TestRoot:
      break;
    case CertificateCase::Trust::IntermediateOnly:
      options.caFile = testgw::TestPki::Get().intermediateCaFile;
      break;
    case CertificateCase::Trust::SystemStore:
      options.caFile.clear();
      break;
  }
  gate::THTTPReqResp transport(options);
  auto error = Fail(transport, gateway.Url());
  ExpectTransportError(error, gateway.Url(), transport_test::kAction);
  EXPECT_EQ(error.StatusCode(), CURLE_PEER_FAILED_VERIFICATION) << error.Message();
  EXPECT_TRUE(gateway.Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, CertificateRefusedTest,
    testing::Values(
        CertificateCase{"Expired", testgw::ServerCertificate::Expired, CertificateCase::Trust::TestRoot},
        CertificateCase{"WrongHost", testgw::ServerCertificate::WrongHost, CertificateCase::Trust::TestRoot},
        CertificateCase{"UntrustedRoot", testgw::ServerCertificate::UntrustedRoot,
                        CertificateCase::Trust::TestRoot},
        CertificateCase{"IntermediateIsNoAnchor", testgw::ServerCertificate::Valid,
                        CertificateCase::Trust::IntermediateOnly},
        CertificateCase{"TestRootNotInSystemStore", testgw::ServerCertificate::Valid,
                        CertificateCase::Trust::SystemStore}),
    [](const testing::TestParamInfo<CertificateCase>& param) { return std::string(param.param.name); });

TEST_F(TransportErrorTest, ServerDemandingAClientCertificateFailsTheCall) {
  testgw::TestGateway gateway({.requireClientCertificate = true});
  gateway.Enqueue(testgw::Reaction::Reply(transport_test::XmlAnswer(200, "OK", "<r/>")));
  gate::THTTPReqResp transport(transport_test::TestOptions());
  ExpectTransportError(Fail(transport, gateway.Url()), gateway.Url(), transport_test::kAction);
  EXPECT_TRUE(gateway.Requests().empty());
}

TEST_F(TransportErrorTest, SilentGatewayEndsInTheTimeOutAfterTheReceiveLimit) {
  testgw::TestGateway gateway;
  gateway.Enqueue(testgw::Reaction::Silence());
  gate::TransportOptions options = transport_test::TestOptions();
  options.receiveTimeout = std::chrono::milliseconds(300);
  gate::THTTPReqResp transport(options);

  // Should the transport never give up, ending the gateway ends the call, so the test stays bounded.
  std::promise<void> returned;
  std::thread watchdog([&gateway, done = returned.get_future()] {
    if (done.wait_for(kSilenceTestLimit) == std::future_status::timeout) gateway.Stop();
  });
  const auto start = std::chrono::steady_clock::now();
  auto error = Fail(transport, gateway.Url());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  returned.set_value();
  watchdog.join();

  EXPECT_EQ(error.Message(), "Operation timed out after 300 milliseconds with no data received - URL:" +
                                 gateway.Url() + " - SOAPAction:urn:requestUPO");
  EXPECT_EQ(error.StatusCode(), CURLE_OPERATION_TIMEDOUT);
  EXPECT_GE(elapsed, options.receiveTimeout);
  EXPECT_LT(elapsed, kSilenceTestLimit);
}

TEST_F(TransportErrorTest, AnswerSlowerThanTheReceiveLimitButNotSilentForThatLongArrives) {
  testgw::TestGateway gateway;
  gateway.Enqueue(LateReply("<late/>", std::chrono::milliseconds(200)));
  gate::TransportOptions options = transport_test::TestOptions();
  options.receiveTimeout = std::chrono::milliseconds(1500);
  gate::THTTPReqResp transport(options);
  transport.SetURL(gateway.Url());
  std::string response;
  transport.Execute("<request/>", response);
  EXPECT_EQ(response, "<late/>");
}

TEST_F(TransportErrorTest, AnswerLaterThanTheRequestDeadlineEndsInTheTimeOut) {
  constexpr std::chrono::milliseconds kDelay{2000};
  testgw::TestGateway gateway;
  gateway.Enqueue(LateReply("<late/>", kDelay));
  gate::TransportOptions options = transport_test::TestOptions();
  options.requestDeadline = std::chrono::milliseconds(200);
  // Within the silence limit: only the deadline can stop this answer.
  ASSERT_GT(options.receiveTimeout, kDelay);
  gate::THTTPReqResp transport(options);

  auto error = Fail(transport, gateway.Url());
  ExpectTransportError(error, gateway.Url(), transport_test::kAction);
  EXPECT_EQ(error.StatusCode(), CURLE_OPERATION_TIMEDOUT) << error.Message();
}

TEST_F(TransportErrorTest, LostConnectionFailsTheCallAndTheNextCallStartsAfresh) {
  testgw::TestGateway gateway;
  gateway.Enqueue({testgw::Reaction::CloseWithoutReply(),
                   testgw::Reaction::Reply(transport_test::XmlAnswer(200, "OK", "<again/>"))});
  gate::THTTPReqResp transport(transport_test::TestOptions());
  ExpectTransportError(Fail(transport, gateway.Url()), gateway.Url(), transport_test::kAction);

  std::string response;
  transport.Execute("<request/>", response);
  EXPECT_EQ(response, "<again/>");
  EXPECT_EQ(gateway.Connections(), 2);
}

}  // namespace
