// The client context: opened by the first send, reused by later sends of the same transport,
// closed when the URL is set.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "gateway/typed_transport/http_req_resp.h"
#include "tests/support/parsed_request.h"
#include "tests/support/test_gateway.h"
#include "tests/typed_transport/transport_test_support.h"

namespace {

using testgw::Reaction;
using transport_test::XmlAnswer;

class ClientContextTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { transport_test::KeepLoopbackDirect(); }

  void SetUp() override {
    transport_.SetURL(gateway_.Url());
    transport_.SetSoapAction(transport_test::kAction);
  }

  std::string Call(const std::string& request = "<request/>") {
    std::string response;
    transport_.Execute(request, response);
    return response;
  }

  // The gateway is declared before the transport because members are destroyed in reverse order:
  // the transport lets go of its connection while the gateway still exists.
  testgw::TestGateway gateway_;
  gate::THTTPReqResp transport_{transport_test::TestOptions()};
};

TEST_F(ClientContextTest, LaterSendsReuseTheOpenConnection) {
  // SetUp has already set the URL and action, and neither opens a connection.
  EXPECT_FALSE(transport_.Connected());
  gateway_.Enqueue({Reaction::Reply(XmlAnswer(200, "OK", "<one/>"), true),
                    Reaction::Reply(XmlAnswer(200, "OK", "<two/>"), true)});
  EXPECT_EQ(Call(), "<one/>");
  EXPECT_TRUE(transport_.Connected());
  EXPECT_EQ(Call(), "<two/>");
  // The first answer must leave its connection open for this to hold, hence the true passed to
  // Reply. One handshake shows that TLS was not negotiated again either.
  EXPECT_EQ(gateway_.Connections(), 1);
  EXPECT_EQ(gateway_.CompletedHandshakes(), 1);
}

TEST_F(ClientContextTest, SettingTheUrlClosesTheContext) {
  gateway_.Enqueue({Reaction::Reply(XmlAnswer(200, "OK", "<one/>"), true),
                    Reaction::Reply(XmlAnswer(200, "OK", "<two/>"), true)});
  EXPECT_EQ(Call(), "<one/>");
  // Setting the very same URL still closes the context, so the next call needs a second connection
  // although the first was left open.
  transport_.SetURL(gateway_.Url());
  EXPECT_FALSE(transport_.Connected());
  EXPECT_EQ(Call(), "<two/>");
  EXPECT_EQ(gateway_.Connections(), 2);
}

TEST_F(ClientContextTest, ConnectionClosedByTheServerWhileIdleIsReplacedWithTheBodyIntact) {
  Reaction first = Reaction::Reply(XmlAnswer(200, "OK", "<one/>"), true);
  first.closeIdleAfter = std::chrono::milliseconds(20);
  gateway_.Enqueue({first, Reaction::Reply(XmlAnswer(200, "OK", "<two/>"))});
  EXPECT_EQ(Call(), "<one/>");
  // The server closes after 20 ms of idling. Waiting 200 ms gives that close time to happen, so
  // the next send finds a dead connection.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  const std::string streamed(40 * 1024, 's');
  EXPECT_EQ(Call(streamed), "<two/>");
  auto requests = gateway_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(testgw::ParseRequest(requests[1].bytes).body == streamed);
}

}  // namespace
