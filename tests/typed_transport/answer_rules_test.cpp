// What the transport makes of the gateway's answers: status rules, Content-Type rules, the
// multipart boundary, redirects.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gateway/typed_transport/http_req_resp.h"
#include "gateway/typed_transport/transport_settings.h"
#include "tests/support/chunked_body.h"
#include "tests/support/parsed_request.h"
#include "tests/support/test_gateway.h"
#include "tests/typed_transport/transport_test_support.h"

namespace {

using testgw::Chunked;
using testgw::HttpAnswer;
using transport_test::ExpectHttpError;
using transport_test::Replace;
using transport_test::XmlAnswer;

// The literal is split before the "d" because that letter is a hex digit: joined up, \x85d would
// be read as one escape that does not fit a char. The escaped bytes are two UTF-8 letters, so the
// fault case also shows that text comes back unconverted.
constexpr const char* kFault =
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
    "<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>b\xC5\x82\xC4\x85"
    "d</faultstring>"
    "</soapenv:Fault></soapenv:Body></soapenv:Envelope>";

// "<r>gzip</r>" in gzip format.
const std::string kGzipped(
    "\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03\xB3\x29\xB2\x4B\xAF\xCA\x2C\xB0\xD1\x2F\xB2\x03\x00\x53"
    "\xFE\x23\x4C\x0B\x00\x00\x00",
    31);

// Exactly one of body and message must be set. The test branches on body and dereferences message
// without a check when body is empty, so build the cases with Body() and Error(), which keep this
// rule.
struct AnswerCase {
  const char* name;
  std::string answer;
  // Either the body handed back, or the error: its message with "{URL}" for the endpoint URL.
  std::optional<std::string> body;
  std::optional<std::string> message;
  // Holds the HTTP status for a status error, 0 for a refused Content-Type and
  // kHeaderNotFoundError for an absent one.
  int statusCode = 0;
  std::string boundary;
};

// Lets GoogleTest print the case by name in its reports.
std::ostream& operator<<(std::ostream& out, const AnswerCase& c) { return out << c.name; }

AnswerCase Body(const char* name, std::string answer, std::string body, std::string boundary = {}) {
  return {name, std::move(answer), std::move(body), std::nullopt, 0, std::move(boundary)};
}

AnswerCase Error(const char* name, std::string answer, std::string message, int statusCode) {
  return {name, std::move(answer), std::nullopt, std::move(message), statusCode, {}};
}

class AnswerRulesTest : public testing::TestWithParam<AnswerCase> {
 protected:
  static void SetUpTestSuite() { transport_test::KeepLoopbackDirect(); }
  testgw::TestGateway gateway_;
};

TEST_P(AnswerRulesTest, HandsBackTheBodyOrRaises) {
  const AnswerCase& c = GetParam();
  gateway_.Enqueue(testgw::Reaction::Reply(c.answer));
  gate::THTTPReqResp transport(transport_test::TestOptions());
  transport.SetURL(gateway_.Url());
  transport.SetSoapAction(transport_test::kAction);
  std::string response;

  // A success leaves the connection open, while each of these errors closes it. A 500 that carries
  // a fault in an accepted Content-Type counts as a success: its body is handed back for the
  // caller to read.
  if (c.body) {
    transport.Execute("<request/>", response);
    EXPECT_TRUE(response == *c.body) << "got: " << response;
    EXPECT_EQ(transport.MultipartBoundary(), c.boundary);
    EXPECT_TRUE(transport.Connected());
  } else {
    auto error = ExpectHttpError([&] { transport.Execute("<request/>", response); });
    // The URL is filled in here because the cases are built before any gateway exists, and its
    // port is not known until then.
    EXPECT_EQ(error.Message(), Replace(*c.message, "{URL}", gateway_.Url()));
    EXPECT_EQ(error.StatusCode(), c.statusCode);
    EXPECT_FALSE(transport.Connected());
  }
}

const std::string kHeaderNotFound =
    "The requested header was not found - URL:{URL} - SOAPAction:urn:requestUPO";

// The status is judged before the Content-Type: a 404 with text/html reports the 404, whereas 200,
// 202 and 500 go on to the type check. That check refuses a bare text/html in capitals too, yet
// lets "text/html; charset=utf-8" through, so adding a parameter changes the outcome. In the
// Chunked case, pieces of 3 and 4 bytes join to the 7 bytes of "<r></r>".
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerRulesTest,
    testing::Values(
        Body("Ok", XmlAnswer(200, "OK", "<r>\xC5\xBC</r>"), "<r>\xC5\xBC</r>"),
        Body("Accepted", XmlAnswer(202, "Accepted", "<r/>"), "<r/>"),
        Body("FaultBodyComesBack", XmlAnswer(500, "Internal Server Error", kFault), kFault),
        // Chunked framing is undone, but no compression is: the bytes come as sent.
        Body("Chunked",
             HttpAnswer(200, "OK", {"Content-Type: text/xml", "Transfer-Encoding: chunked"},
                        "3\r\n<r>\r\n4\r\n</r>\r\n0\r\n\r\n", false),
             "<r></r>"),
        Body("ContentCodingKept",
             HttpAnswer(200, "OK", {"Content-Type: text/xml", "Content-Encoding: gzip"}, kGzipped), kGzipped),
        Body("TransferCodingKept",
             HttpAnswer(200, "OK", {"Content-Type: text/xml", "Transfer-Encoding: gzip, chunked"},
                        Chunked({kGzipped}), false),
             kGzipped),
        Body("HtmlWithCharsetPasses", XmlAnswer(200, "OK", "<r/>", "text/html; charset=utf-8"), "<r/>"),
        Body("MultipartQuotedBoundary",
             XmlAnswer(200, "OK", "--MIME_b\r\n",
                       "multipart/related; type=\"text/xml\"; boundary=\"MIME_b\"; start=\"<root>\""),
             "--MIME_b\r\n", "MIME_b"),
        Error("NotFound", XmlAnswer(404, "Not Found", "<html>gone</html>", "text/html"),
              "Not Found (404) - '{URL}'", 404),
        Error("NoReasonPhrase", XmlAnswer(404, "", "x"), " (404) - '{URL}'", 404),
        Error("Unauthorized",
              HttpAnswer(401, "Unauthorized",
                         {"WWW-Authenticate: Basic realm=\"g\"", "Content-Type: text/html"}, "no"),
              "Unauthorized (401) - '{URL}'", 401),
        Error("ServiceUnavailable", XmlAnswer(503, "Service Unavailable", "busy"),
              "Service Unavailable (503) - '{URL}'", 503),
        Error("RedirectWithoutTarget", XmlAnswer(302, "Found", "x"), "Found (302) - '{URL}'", 302),
        Error("HtmlInCapitals", XmlAnswer(200, "OK", "<html/>", "TEXT/HTML"),
              "Received content of invalid Content-Type setting: TEXT/HTML - SOAP expects \"text/xml\"", 0),
        Error("PlainText", XmlAnswer(200, "OK", "hi", "text/plain"),
              "Received content of invalid Content-Type setting: text/plain - SOAP expects \"text/xml\"", 0),
        Error("FaultStatusWithHtml", XmlAnswer(500, "Internal Server Error", "<html/>", "text/html"),
              "Received content of invalid Content-Type setting: text/html - SOAP expects \"text/xml\"", 0),
        Error("OkWithoutContentType", HttpAnswer(200, "OK", {}, "<r/>"), kHeaderNotFound,
              gate::kHeaderNotFoundError),
        Error("NoContentWithoutContentType", HttpAnswer(204, "No Content", {}, "", false), kHeaderNotFound,
              gate::kHeaderNotFoundError)),
    [](const testing::TestParamInfo<AnswerCase>& param) { return std::string(param.param.name); });

class RedirectTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { transport_test::KeepLoopbackDirect(); }
  testgw::TestGateway gateway_;
};

TEST_F(RedirectTest, RedirectFromHttpsToHttpIsNotFollowedAndIsAStatusError) {
  testgw::TestGateway plain({.tls = false});
  const std::string target = plain.Url("/elsewhere/");
  gateway_.Enqueue(testgw::Reaction::Reply(HttpAnswer(302, "Found", {"Location: " + target}, "")));
  // This answer would make Execute succeed if the redirect were followed. The count of zero
  // connections then shows that the plain gateway was not even contacted.
  plain.Enqueue(testgw::Reaction::Reply(XmlAnswer(200, "OK", "<r/>")));
  gate::THTTPReqResp transport(transport_test::TestOptions());
  transport.SetURL(gateway_.Url());
  transport.SetSoapAction(transport_test::kAction);
  std::string response;

  auto error = ExpectHttpError([&] { transport.Execute("<request/>", response); });
  EXPECT_EQ(error.Message(), "Found (302) - '" + gateway_.Url() + "'");
  EXPECT_EQ(error.StatusCode(), 302);
  EXPECT_EQ(plain.Connections(), 0);
}

// A 307 obliges the client to repeat the POST with its body, unlike a 302, after which libcurl by
// default goes on with a GET.
TEST_F(RedirectTest, RedirectWithinHttpsKeepingTheMethodResendsTheBody) {
  const std::string body(40 * 1024, 'b');  // streamed, so the client must rewind it
  gateway_.Enqueue({testgw::Reaction::Reply(
                        HttpAnswer(307, "Temporary Redirect", {"Location: " + gateway_.Url("/moved/")}, "")),
                    testgw::Reaction::Reply(XmlAnswer(200, "OK", "<moved/>"))});
  gate::THTTPReqResp transport(transport_test::TestOptions());
  transport.SetURL(gateway_.Url());
  std::string response;
  transport.Execute(body, response);

  EXPECT_EQ(response, "<moved/>");
  auto requests = gateway_.Requests();
  // Stops the test here if the redirect was not followed, since the next line reads the second
  // recorded request.
  ASSERT_EQ(requests.size(), 2u);
  auto second = testgw::ParseRequest(requests[1].bytes);
  EXPECT_EQ(second.requestLine, "POST /moved/ HTTP/1.1");
  EXPECT_TRUE(second.body == body);
}

TEST_F(RedirectTest, EndlessRedirectsEndInTheTransportError) {
  gate::TransportOptions options = transport_test::TestOptions();
  options.maxRedirects = 2;
  // With a limit of 2 the loop queues three answers: one for the original request and one for each
  // of the two redirects that may be followed. The third 302 asks for one more and ends the call.
  for (int i = 0; i <= options.maxRedirects; ++i) {
    gateway_.Enqueue(testgw::Reaction::Reply(HttpAnswer(302, "Found", {"Location: " + gateway_.Url()}, "")));
  }
  gate::THTTPReqResp transport(options);
  transport.SetURL(gateway_.Url());
  transport.SetSoapAction(transport_test::kAction);
  std::string response;

  auto error = ExpectHttpError([&] { transport.Execute("<request/>", response); });
  // Just the ending is compared, so the wording in front of the URL is left open. The URL and
  // action must be those the caller set.
  EXPECT_TRUE(error.Message().ends_with(" - URL:" + gateway_.Url() + " - SOAPAction:urn:requestUPO"))
      << error.Message();
  EXPECT_EQ(error.StatusCode(), CURLE_TOO_MANY_REDIRECTS);
}

struct CredentialRedirect {
  const char* name;
  std::string location;  // "{HOST}" stands for the gateway's 127.0.0.1:port
};

std::ostream& operator<<(std::ostream& out, const CredentialRedirect& c) { return out << c.name; }

// RedirectTest is a plain fixture, so the parameter comes in through WithParamInterface, and the
// gateway and suite setup are reused.
class RedirectWithCredentialsTest : public RedirectTest,
                                    public testing::WithParamInterface<CredentialRedirect> {};

TEST_P(RedirectWithCredentialsTest, IsNotFollowedAndNoMessageRepeatsThePassword) {
  const std::string host = "127.0.0.1:" + std::to_string(gateway_.Port());
  // The second answer is bait: if the redirect were followed, Execute would return "<followed/>"
  // instead of raising.
  gateway_.Enqueue({testgw::Reaction::Reply(HttpAnswer(
                        302, "Found", {"Location: " + Replace(GetParam().location, "{HOST}", host)}, "")),
                    testgw::Reaction::Reply(XmlAnswer(200, "OK", "<followed/>"))});
  gate::THTTPReqResp transport(transport_test::TestOptions());
  transport.SetURL(gateway_.Url());
  transport.SetSoapAction(transport_test::kAction);
  std::string response;

  auto error = ExpectHttpError([&] { transport.Execute("<request/>", response); });
  // Comparing the whole message proves that nothing from the Location gets into it. The URL it
  // names is the one given to SetURL, which holds no user name or password.
  EXPECT_EQ(error.Message(), "Redirect refused - the new URL holds a user name or password - URL:" +
                                 gateway_.Url() + " - SOAPAction:urn:requestUPO");
  EXPECT_EQ(error.StatusCode(), gate::kRedirectRefusedError);
  // One recorded request means that the refusal came before anything was sent to the new URL.
  EXPECT_EQ(gateway_.Requests().size(), 1u);
  EXPECT_FALSE(transport.Connected());
}

INSTANTIATE_TEST_SUITE_P(
    Locations, RedirectWithCredentialsTest,
    testing::Values(CredentialRedirect{"UserAndPassword", "https://user:secret@{HOST}/moved/"},
                    CredentialRedirect{"UserOnly", "https://user@{HOST}/moved/"},
                    CredentialRedirect{"SchemeRelative", "//user:secret@{HOST}/moved/"},
                    // The client encodes a blank in a Location it follows instead of refusing it.
                    CredentialRedirect{"WithABlank", "https://user:secret@{HOST}/moved here/"}),
    [](const testing::TestParamInfo<CredentialRedirect>& param) { return std::string(param.param.name); });

}  // namespace
