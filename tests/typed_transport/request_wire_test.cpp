// What the transport puts on the wire, read back from the test gateway's recording.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/ascii.h"
#include "gateway/typed_transport/http_req_resp.h"
#include "gateway/typed_transport/transport_settings.h"
#include "tests/support/parsed_request.h"
#include "tests/support/test_gateway.h"
#include "tests/typed_transport/transport_test_support.h"

namespace {

using testgw::ParseRequest;

// A body that would show any re-encoding: UTF-8, CR LF, a lone CR, a NUL byte, and a repeated
// pattern whose offsets tell if a piece went missing or came twice.
std::string Body(std::size_t size) {
  const std::string prefix = std::string("<?xml version=\"1.0\"?>\r\n<a>Zażółć\rgęślą") + '\0' + "</a>";
  std::string body = prefix.substr(0, std::min(size, prefix.size()));
  for (std::size_t i = body.size(); i < size; ++i) body += static_cast<char>('A' + (i * 7) % 26);
  return body;
}

class RequestWireTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { transport_test::KeepLoopbackDirect(); }

  testgw::ParsedRequest PostAndRecord(const std::string& action, const std::string& body) {
    gateway_.Enqueue(testgw::Reaction::Reply(transport_test::XmlAnswer(200, "OK", "<ok/>")));
    gate::THTTPReqResp transport(transport_test::TestOptions());
    transport.SetURL(gateway_.Url());
    transport.SetSoapAction(action);
    std::string response;
    transport.Execute(body, response);
    EXPECT_EQ(response, "<ok/>");
    auto requests = gateway_.Requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? testgw::ParsedRequest{} : ParseRequest(requests.front().bytes);
  }

  testgw::TestGateway gateway_;
};

TEST_F(RequestWireTest, PostCarriesExactlyTheSettingsHeaders) {
  const std::string body = Body(300);
  auto request = PostAndRecord(transport_test::kAction, body);

  EXPECT_EQ(request.requestLine, "POST /uslugi/dokumenty/ HTTP/1.1");
  std::vector<std::string> names;
  for (const auto& name : request.HeaderNames()) names.push_back(base::ascii::Lower(name));
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  // Nothing else: no Accept, Accept-Encoding, Expect, Authorization, Cookie, Transfer-Encoding.
  EXPECT_EQ(sorted,
            (std::vector<std::string>{"content-length", "content-type", "host", "soapaction", "user-agent"}));
  auto position = [&](const char* name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  EXPECT_LT(position("soapaction"), position("content-type"));

  EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(gateway_.Port()));
  EXPECT_EQ(request.Header("User-Agent"), "CodeGear SOAP 1.3");
  EXPECT_EQ(request.Header("SOAPAction"), "\"urn:requestUPO\"");
  EXPECT_EQ(request.Header("Content-Type"), "text/xml; charset=utf-8");
  EXPECT_EQ(request.Header("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(request.body, body);
}

TEST_F(RequestWireTest, EmptySoapActionIsSentAsTwoQuotes) {
  auto request = PostAndRecord("", Body(10));
  EXPECT_EQ(request.Header("SOAPAction"), "\"\"");
}

class RequestBodyTest : public RequestWireTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(RequestBodyTest, BodyArrivesByteForByteWithItsLengthAnnounced) {
  const std::string body = Body(GetParam());
  auto request = PostAndRecord(transport_test::kAction, body);
  EXPECT_EQ(request.Header("Content-Length"), std::to_string(body.size()));
  EXPECT_FALSE(request.Header("Transfer-Encoding"));
  EXPECT_FALSE(request.Header("Expect"));
  EXPECT_TRUE(request.body == body) << "body of " << body.size() << " bytes arrived as "
                                    << request.body.size();
}

// Around the single-send limit, a streamed body of several pieces, and one large enough that the
// client would otherwise ask for "100-continue".
INSTANTIATE_TEST_SUITE_P(Sizes, RequestBodyTest,
                         testing::Values(std::size_t{0}, gate::kMaxSinglePostSize,
                                         gate::kMaxSinglePostSize + 1, std::size_t{40 * 1024},
                                         std::size_t{1536 * 1024}));

}  // namespace
