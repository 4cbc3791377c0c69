/*
 * Runs the HTTPS client against a gateway inside the test process and checks both ends: the bytes
 * the gateway received, and the status, body or error the caller got. A test queues reactions on a
 * TestGateway, posts through ClientUnderTest, then compares the output and the gateway's counts of
 * connections, handshakes and requests. Reactions are used up in the order they were queued, one
 * per request, so the queue has to match the Posts and the redirections they follow. The
 * connection count is how reuse is told from a fresh connect. Tables of cases cover keep-alive,
 * decoding, size limits, certificates and refused URLs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "gateway/base/errors.h"
#include "gateway/soap_https/el_https_client.h"
#include "gateway/soap_https/el_win_cert_storage.h"
#include "gateway/soap_https/server_certificate_check.h"
#include "tests/soap_https/compress_for_tests.h"
#include "tests/support/chunked_body.h"
#include "tests/support/test_gateway.h"

namespace {

using namespace std::chrono_literals;
using testgw::HttpAnswer;
using testgw::Reaction;
using testgw::TestGateway;

// Handed to the client as its silence limit in tests that do not expect to reach it.
constexpr std::chrono::milliseconds kTestTimeout = 3000ms;
// For the tests that sit out the whole silence limit: short, so that the run stays quick, and also
// the lower bound of the time they measure.
constexpr std::chrono::milliseconds kShortSilence = 300ms;
// What a slow machine (a sanitizer build sharing two cores) may add to a wait: far more than it
// ever needs, far less than the client's own default limits, which a test must not fall back on.
constexpr std::chrono::milliseconds kSlowMachineAllowance = 20000ms;
const std::string kContentType = "text/xml; charset=UTF-8";
// The Polish letters make the byte count differ from the letter count: the six letters of the
// content take ten bytes in UTF-8. A Content-Length counted in characters would therefore fail the
// exact comparisons, which use size().
const std::string kBody = "<soapenv:Envelope>zażółć</soapenv:Envelope>";

// Builds a 200 answer that carries its Content-Length, which is what the true asks for. Chunked
// answers and answers that end with the connection call HttpAnswer directly with false.
std::string Ok(const std::string& body, std::vector<std::string> headers = {},
               const std::string& version = "HTTP/1.1") {
  return HttpAnswer(200, "OK", headers, body, true, version);
}

// The true leaves the connection open on the gateway's side after the reply, so a second
// connection in a test comes from the client's own choice. Reaction::Reply without it ends the
// connection.
Reaction KeptReply(std::string raw) { return Reaction::Reply(std::move(raw), true); }

// A client set up as the window sets it up, with the window's certificate decision.
class ClientUnderTest {
 public:
  // By default the client trusts the test root and uses kTestTimeout as its silence limit. Tests
  // about trust or limits pass their own values.
  explicit ClientUnderTest(const std::string& trustFile = testgw::TestPki::Get().rootCaFile,
                           gate::HTTPSClientLimits limits = gate::HTTPSClientLimits{kTestTimeout})
      : storage_(trustFile), client_(limits) {
    client_.SetCertStorage(&storage_);
    // The decision arrives as false and has to be set to true for the handshake to go on, so a
    // handler that leaves it alone refuses the server.
    client_.SetOnCertificateValidate([](gate::TElHTTPSClient& sender, X509* certificate, bool& validate) {
      validate = gate::IsServerCertificateAcceptable(sender, certificate);
    });
    client_.RequestParameters().ContentType = kContentType;
    client_.RequestParameters().CustomHeaders = {"SOAPAction: requestUPO"};
    // Answer bodies are appended to the member string, so this object has to stay in place for as
    // long as the client posts.
    client_.SetOutputStream(&output_);
  }

  // Empties the output first, so that a check of output_ sees this Post's body alone. A status
  // whose body is withheld, such as 302, then shows as an empty string instead of the previous
  // answer.
  int Post(const std::string& url, const std::string& body = kBody) {
    output_.clear();
    return client_.Post(url, body);
  }

  // The message of the error that Post raises, or "" when it raises none.
  template <typename Error>
  std::string PostError(const std::string& url) {
    // Catches Error and classes derived from it; an exception of another type leaves the test body
    // and fails the test. Comparing the result thus checks the class as well as the text, and a
    // Post that raises nothing gives "", which matches no expected message.
    try {
      Post(url);
    } catch (const Error& e) {
      return e.Message();
    }
    return "";
  }

  // Declared before client_, so it is built earlier and destroyed later than the client that holds
  // its address.
  gate::TElWinCertStorage storage_;
  gate::TElHTTPSClient client_;
  std::string output_;
};

// Inherits the client, so a test body can use Post, client_ and output_ directly. GoogleTest
// builds a new fixture object for each test, so no kept connection passes from one test to the
// next.
class HttpsClientTest : public testing::Test, public ClientUnderTest {};

// The exact request head expected for a POST, header order included. Custom headers come between
// Connection and Content-Length, and the blank line that ends the head is part of the result.
std::string GatewayHead(const TestGateway& gateway, const std::string& target, std::size_t length,
                        const std::string& afterConnection = "SOAPAction: requestUPO\r\n") {
  return "POST " + target + " HTTP/1.0\r\nContent-Type: " + kContentType +
         "\r\nHost: 127.0.0.1:" + std::to_string(gateway.Port()) +
         "\r\nUser-Agent: SecureBlackbox\r\nAccept-Encoding: gzip, deflate\r\nConnection: keep-alive\r\n" +
         afterConnection + "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

// Pins the request byte by byte. In the target, the spaces of both path and query become %20 and
// the fragment is dropped: "/a b?x=1 y#fragment" goes out as "/a%20b?x=1%20y".
TEST_F(HttpsClientTest, RequestBytesAreExact) {
  TestGateway gateway;
  gateway.Enqueue(Reaction::Reply(Ok("<ok/>")));
  // The custom user-agent matches the built-in header whatever its case: it takes that header's
  // place before Accept-Encoding, with its own spelling and the spaces around its value trimmed.
  // SOAPAction has no built-in counterpart and follows Connection.
  client_.RequestParameters().CustomHeaders = {"SOAPAction: requestUPO", "user-agent:  Custom/2 "};
  EXPECT_EQ(Post(gateway.Url("/uslugi/dokumenty/a b?x=1 y#fragment")), 200);
  EXPECT_EQ(output_, "<ok/>");
  auto requests = gateway.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].bytes,
            "POST /uslugi/dokumenty/a%20b?x=1%20y HTTP/1.0\r\nContent-Type: " + kContentType +
                "\r\nHost: 127.0.0.1:" + std::to_string(gateway.Port()) +
                "\r\nuser-agent: Custom/2\r\nAccept-Encoding: gzip, deflate\r\nConnection: keep-alive\r\n"
                "SOAPAction: requestUPO\r\nContent-Length: " +
                std::to_string(kBody.size()) + "\r\n\r\n" + kBody);
}

TEST(HttpsClient, BodyLargerThanTheSendBufferGoesOutWhole) {
  ClientUnderTest c(testgw::TestPki::Get().rootCaFile, gate::HTTPSClientLimits{kTestTimeout, 10, 1000});
  TestGateway gateway;
  gateway.Enqueue(Reaction::Reply(Ok("")));
  std::string body(70000, 'b');
  EXPECT_EQ(c.Post(gateway.Url(), body), 200);
  auto requests = gateway.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // Checks the announced length, the blank line and the whole body in one comparison, so a piece
  // lost between two sends fails here.
  EXPECT_TRUE(requests[0].bytes.ends_with("Content-Length: 70000\r\n\r\n" + body));
}

struct KeepAliveCase {
  const char* name;
  std::string answer;
  // 1 means that the second post reused the connection, 2 that the client opened another.
  int connections;  // after two posts
};

class KeepAlive : public HttpsClientTest, public testing::WithParamInterface<KeepAliveCase> {};

// Posts twice and gets the same answer twice. The handshake count has to equal the connection
// count, and the two requests have to be identical: reuse must not change what is sent.
TEST_P(KeepAlive, TheAnswerDecidesWhetherTheNextPostReusesTheConnection) {
  TestGateway gateway;
  // The gateway would keep every connection open: only the client's decision counts.
  gateway.Enqueue({KeptReply(GetParam().answer), KeptReply(GetParam().answer)});
  EXPECT_EQ(Post(gateway.Url()), 200);
  EXPECT_EQ(Post(gateway.Url()), 200);
  EXPECT_EQ(output_, "kept?");
  EXPECT_EQ(gateway.Connections(), GetParam().connections);
  EXPECT_EQ(gateway.CompletedHandshakes(), GetParam().connections);
  auto requests = gateway.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].bytes, requests[1].bytes);
}

// HTTP/1.1 keeps the connection unless the answer says close; HTTP/1.0 drops it unless the answer
// says keep-alive, in any letter case. The chunked row shows that the client reads a chunked body
// to its very end, since leftover bytes would prevent reuse.
INSTANTIATE_TEST_SUITE_P(
    Table, KeepAlive,
    testing::Values(KeepAliveCase{"Http11", Ok("kept?"), 1},
                    KeepAliveCase{"Http11Close", Ok("kept?", {"Connection: close"}), 2},
                    KeepAliveCase{"Http10", Ok("kept?", {}, "HTTP/1.0"), 2},
                    KeepAliveCase{"Http10KeepAlive", Ok("kept?", {"Connection: Keep-Alive"}, "HTTP/1.0"), 1},
                    KeepAliveCase{"ChunkedHttp11",
                                  HttpAnswer(200, "OK", {"Transfer-Encoding: chunked"},
                                             testgw::ChunkedWithExtras("kept?", 2), false),
                                  1}),
    [](const testing::TestParamInfo<KeepAliveCase>& tested) { return tested.param.name; });

// The first answer permits reuse, but the gateway closes the idle connection after 50 ms. The
// second Post has to notice that and connect again without an error reaching the caller.
TEST_F(HttpsClientTest, KeptConnectionClosedByTheServerWhileIdleIsReplaced) {
  TestGateway gateway;
  Reaction first = KeptReply(Ok("first"));
  first.closeIdleAfter = 50ms;
  gateway.Enqueue({first, Reaction::Reply(Ok("second"))});
  EXPECT_EQ(Post(gateway.Url()), 200);
  // Without this wait the second Post could go out before the close and find the connection still
  // usable. It is an ASSERT because the rest of the test means nothing if the close has not
  // happened.
  ASSERT_TRUE(gateway.WaitForEndedConnections(1, kSlowMachineAllowance));
  EXPECT_EQ(Post(gateway.Url()), 200);
  EXPECT_EQ(output_, "second");
  EXPECT_EQ(gateway.Connections(), 2);
}

// Both gateways listen on the same address, so the port alone tells them apart. Going back to the
// first one makes its count 2: the client holds a single connection, and the Post to the second
// gateway replaced it.
TEST_F(HttpsClientTest, KeptConnectionIsNotUsedForAnotherHostOrPort) {
  TestGateway first, second;
  first.Enqueue({KeptReply(Ok("a")), KeptReply(Ok("c"))});
  second.Enqueue(KeptReply(Ok("b")));
  EXPECT_EQ(Post(first.Url()), 200);
  EXPECT_EQ(Post(second.Url()), 200);
  EXPECT_EQ(Post(first.Url()), 200);
  EXPECT_EQ(output_, "c");
  EXPECT_EQ(first.Connections(), 2);
  EXPECT_EQ(second.Connections(), 1);
}

// The gateway sends a second, well-formed answer right behind the first. The client takes the
// three bytes of "one" by Content-Length; if it then reused the connection, "stale" would be
// delivered as the answer to the next request.
TEST_F(HttpsClientTest, UnsolicitedBytesOnAKeptConnectionAreNotTakenForTheNextAnswer) {
  TestGateway gateway;
  gateway.Enqueue({KeptReply(Ok("one") + "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstale"),
                   Reaction::Reply(Ok("fresh"))});
  EXPECT_EQ(Post(gateway.Url()), 200);
  EXPECT_EQ(output_, "one");
  EXPECT_EQ(Post(gateway.Url()), 200);
  EXPECT_EQ(output_, "fresh");
  EXPECT_EQ(gateway.Connections(), 2);
}

struct DecodingCase {
  const char* name;
  std::string answer;
  std::string body;   // expected body when no error is expected
  std::string error;  // expected message, or empty
};

// Gives each decoding case the fixture's client with its default limits.
class Decoding : public HttpsClientTest, public testing::WithParamInterface<DecodingCase> {};

// Comes to 20009 bytes. The distinct ending shows up a decoder that loses the last part of its
// output.
const std::string kLong = std::string(20000, 'u') + "<ns:upo/>";

// A row with an empty error expects the body; the others expect the message and then a second Post
// on a new connection. In the successful rows the second queued reaction stays unused.
TEST_P(Decoding, AnswersAreDeliveredDecodedOrFailWithTheirMessage) {
  TestGateway gateway;
  gateway.Enqueue({KeptReply(GetParam().answer), Reaction::Reply(Ok("afterwards"))});
  if (GetParam().error.empty()) {
    EXPECT_EQ(Post(gateway.Url()), 200);
    EXPECT_EQ(output_, GetParam().body);
  } else {
    EXPECT_EQ(PostError<gate::ESecureBlackboxError>(gateway.Url()), GetParam().error);
    // The failed connection is not reused: the next request connects afresh and succeeds.
    EXPECT_EQ(Post(gateway.Url()), 200);
    EXPECT_EQ(output_, "afterwards");
    EXPECT_EQ(gateway.Connections(), 2);
  }
}

// Where a transfer coding lists "gzip, chunked", the chunks are undone first and the gzip after
// them. Failures of a content coding and of a transfer coding carry different codes, 100357 and
// 100362, and a transfer coding the client does not know is delivered as sent. The corrupt deflate
// rows start with 78 9c, a valid zlib header, so it is the data behind it that fails; "zz" is not
// a hexadecimal chunk size.
INSTANTIATE_TEST_SUITE_P(
    Table, Decoding,
    testing::Values(
        DecodingCase{"GzipContent", Ok(httpstest::Gzip(kLong), {"Content-Encoding: gzip"}), kLong, ""},
        DecodingCase{"DeflateContent", Ok(httpstest::Zlib(kLong), {"Content-Encoding: deflate"}), kLong, ""},
        DecodingCase{"Chunked",
                     HttpAnswer(200, "OK", {"Transfer-Encoding: chunked"},
                                testgw::ChunkedWithExtras(kLong, 4096), false),
                     kLong, ""},
        DecodingCase{"DeflateTransfer", Ok(httpstest::Zlib(kLong), {"Transfer-Encoding: deflate"}), kLong,
                     ""},
        DecodingCase{"GzipTransferChunked",
                     HttpAnswer(200, "OK", {"Transfer-Encoding: gzip, chunked"},
                                testgw::ChunkedWithExtras(httpstest::Gzip(kLong), 1000), false),
                     kLong, ""},
        DecodingCase{"UnknownTransferPassedThrough", Ok("as sent", {"Transfer-Encoding: x-rot13"}), "as sent",
                     ""},
        DecodingCase{"BadGzip", Ok("<not gzip/>", {"Content-Encoding: gzip"}), "",
                     "Invalid GZIP header. (error code is 100357)"},
        DecodingCase{"CorruptDeflate", Ok("\x78\x9c\x01\x02\x03garbage", {"Content-Encoding: deflate"}), "",
                     "Cannot inflate compressed data. (error code is 100357)"},
        DecodingCase{"CorruptDeflateTransfer", Ok("\x78\x9cgarbage", {"Transfer-Encoding: deflate"}), "",
                     "Error while decoding response Transfer-Encoding (error code is 100362)"},
        DecodingCase{"BrokenChunks", HttpAnswer(200, "OK", {"Transfer-Encoding: chunked"}, "zz\r\n", false),
                     "", "Error while decoding response Transfer-Encoding (error code is 100362)"}),
    [](const testing::TestParamInfo<DecodingCase>& tested) { return tested.param.name; });

// With neither a length nor chunks, the close of the connection is the only mark of the body's
// end. That is why this reaction is a plain Reply and not a KeptReply.
TEST_F(HttpsClientTest, BodyWithoutLengthIsReadToTheClose) {
  TestGateway gateway;
  gateway.Enqueue(Reaction::Reply(HttpAnswer(200, "OK", {}, kLong, false)));
  EXPECT_EQ(Post(gateway.Url()), 200);
  EXPECT_EQ(output_, kLong);
}

// An HTTP error status comes back as Post's result, with its body, and raises nothing. The body of
// the 302 is withheld from the output but still has to be read off the connection, or the next
// answer would start inside it; the single connection at the end proves this. The interim 100 is
// skipped, and the 200 behind it answers the same request.
TEST_F(HttpsClientTest, StatusesAreReturnedNotRaised) {
  TestGateway gateway;
  gateway.Enqueue({KeptReply(HttpAnswer(500, "Internal Server Error", {}, "<soapenv:Fault/>")),
                   KeptReply(HttpAnswer(401, "Unauthorized", {"WWW-Authenticate: Basic realm=x"}, "denied")),
                   KeptReply(HttpAnswer(302, "Found", {"Location: /elsewhere"}, "moved body")),
                   KeptReply(HttpAnswer(100, "Continue", {}, "", false) + Ok("after interim"))});
  EXPECT_EQ(Post(gateway.Url()), 500);
  EXPECT_EQ(output_, "<soapenv:Fault/>");
  EXPECT_EQ(Post(gateway.Url()), 401);
  EXPECT_EQ(output_, "denied");
  EXPECT_EQ(Post(gateway.Url()), 302);
  EXPECT_EQ(output_, "");
  EXPECT_EQ(Post(gateway.Url()), 200);
  EXPECT_EQ(output_, "after interim");
  EXPECT_EQ(gateway.Requests().size(), 4u);  // the 302 was not followed
  EXPECT_EQ(gateway.Connections(), 1);
}

TEST_F(HttpsClientTest, TheLastAnswerIsTheHeadOfTheFinalAnswer) {
  TestGateway gateway;
  const std::string maintenance = HttpAnswer(
      503, "Service Unavailable", {"Content-Type: text/html", "Retry-After: 120"}, "<html>przerwa</html>");
  gateway.Enqueue({KeptReply(HttpAnswer(303, "See Other", {"Location: /next", "Retry-After: 5"}, "")),
                   KeptReply(maintenance), KeptReply(maintenance), Reaction::CloseWithoutReply()});
  // This Post uses up two reactions, the 303 and the first 503. The retryAfter of "120" rather
  // than "5" shows that the head of the redirection was replaced by the final one.
  EXPECT_EQ(Post(gateway.Url()), 503);
  EXPECT_EQ(output_, "<html>przerwa</html>");
  EXPECT_EQ(client_.LastAnswer().status, 503);
  EXPECT_EQ(client_.LastAnswer().contentType, "text/html");
  EXPECT_EQ(client_.LastAnswer().retryAfter, "120");
  client_.ForgetLastAnswer();
  EXPECT_EQ(client_.LastAnswer().status, 0);
  // A Post that sees no answer leaves none behind from the one before.
  EXPECT_EQ(Post(gateway.Url()), 503);
  EXPECT_EQ(PostError<gate::EElHTTPSConnectionShutdownError>(gateway.Url()),
            "Connection lost (error code is 100354)");
  EXPECT_EQ(client_.LastAnswer().status, 0);
  EXPECT_EQ(client_.LastAnswer().retryAfter, std::nullopt);
}

// The silence limit is far off: only the stop can end the Post this soon.
TEST(HttpsClientStopTest, AStopEndsAPostTheGatewayIsSilentOn) {
  TestGateway gateway;
  gateway.Enqueue(Reaction::Silence());
  ClientUnderTest c(testgw::TestPki::Get().rootCaFile, gate::HTTPSClientLimits{std::chrono::minutes(10)});
  // Turns true once the gateway has recorded the request. The stop therefore falls into the wait
  // for the answer and not into the connect or the handshake.
  c.client_.SetStopRequest([&] { return !gateway.Requests().empty(); });
  // The class matters here: a stop raises EAbort, while a time-out raises EElSocketError.
  EXPECT_THROW(c.Post(gateway.Url()), gate::EAbort);
  // Shows that the stopped Post also dropped its connection instead of leaving it open with an
  // answer outstanding.
  EXPECT_TRUE(gateway.WaitForEndedConnections(1, kSlowMachineAllowance));
}

// The relative Location "next b?x=1#f" is resolved against /uslugi/dokumenty/ into
// /uslugi/dokumenty/next%20b?x=1. The follow-up GET keeps the custom header but has no body,
// Content-Type or Content-Length, and it goes over the same connection. The caller sees only the
// final status and body.
TEST_F(HttpsClientTest, SeeOtherIsFollowedByAGetToTheLocation) {
  TestGateway gateway;
  gateway.Enqueue({KeptReply(HttpAnswer(303, "See Other", {"Location: next b?x=1#f"}, "suppressed")),
                   KeptReply(HttpAnswer(201, "Created", {}, "final"))});
  EXPECT_EQ(Post(gateway.Url("/uslugi/dokumenty/")), 201);
  EXPECT_EQ(output_, "final");
  auto requests = gateway.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].bytes, GatewayHead(gateway, "/uslugi/dokumenty/", kBody.size()) + kBody);
  EXPECT_EQ(requests[1].bytes, "GET /uslugi/dokumenty/next%20b?x=1 HTTP/1.0\r\nHost: 127.0.0.1:" +
                                   std::to_string(gateway.Port()) +
                                   "\r\nUser-Agent: SecureBlackbox\r\nAccept-Encoding: gzip, deflate\r\n"
                                   "Connection: keep-alive\r\nSOAPAction: requestUPO\r\n\r\n");
  EXPECT_EQ(requests[1].connection, requests[0].connection);
}

// One POST and ten GETs make 11 requests. The eleventh 303 is returned to the caller as the
// status, without its body. Twelve answers are queued, so a client that followed once more would
// get an answer and be counted.
TEST_F(HttpsClientTest, AtMostTenRedirectionsAreFollowed) {
  TestGateway gateway;
  for (int i = 0; i < 12; ++i) {
    gateway.Enqueue(KeptReply(HttpAnswer(303, "See Other", {"Location: /again"}, "x")));
  }
  EXPECT_EQ(Post(gateway.Url()), 303);
  EXPECT_EQ(output_, "");
  EXPECT_EQ(gateway.Requests().size(), 11u);
}

// After the time-out the client has to give up the connection, since a late answer on it could be
// taken for the next one. The second Post therefore makes the count 2.
TEST(HttpsClient, SilenceWhileTheAnswerIsAwaitedTimesOut) {
  ClientUnderTest c(testgw::TestPki::Get().rootCaFile, gate::HTTPSClientLimits{kShortSilence});
  TestGateway gateway;
  gateway.Enqueue({Reaction::Silence(), Reaction::Reply(Ok("recovered"))});
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(c.PostError<gate::EElSocketError>(gateway.Url()), "Connection timeout (error code is 96270)");
  auto took = std::chrono::steady_clock::now() - start;
  // The lower bound catches a client that gives up too early, the upper one a client that ignores
  // the 300 ms it was given and falls back on its own default.
  EXPECT_GE(took, kShortSilence);
  EXPECT_LT(took, kShortSilence + kSlowMachineAllowance);
  EXPECT_EQ(c.Post(gateway.Url()), 200);
  EXPECT_EQ(c.output_, "recovered");
  EXPECT_EQ(gateway.Connections(), 2);
}

// A time-out during the handshake is reported as a lost connection with code 100353, unlike
// silence after the request, which gives a socket error with code 96270.
TEST(HttpsClient, HandshakeThatDoesNotFinishInTimeIsALostConnection) {
  ClientUnderTest c(testgw::TestPki::Get().rootCaFile, gate::HTTPSClientLimits{kShortSilence});
  testgw::GatewayOptions plain;
  plain.tls = false;
  TestGateway gateway(plain);  // waits for a request line that a TLS client never sends
  // Put together by hand because the gateway speaks plain HTTP while the client has to be told to
  // use TLS.
  std::string url = "https://127.0.0.1:" + std::to_string(gateway.Port()) + "/";
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(c.PostError<gate::EElHTTPSConnectionShutdownError>(url),
            "Connection lost (error code is 100353)");
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, kShortSilence);
  EXPECT_LT(took, kShortSilence + kSlowMachineAllowance);
}

// Three ways to break an answer: bytes that are not HTTP, a close before the first byte, and a
// body cut off after 9 of its 100 announced bytes.
TEST_F(HttpsClientTest, BrokenAnswersGiveTheirErrors) {
  TestGateway gateway;
  gateway.Enqueue({Reaction::Reply("SSH-2.0-OpenSSH_9.2p1\r\n"), Reaction::CloseWithoutReply(),
                   Reaction::Reply("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\ntoo short")});
  EXPECT_EQ(PostError<gate::EElHTTPSClientError>(gateway.Url()),
            "Invalid server response. Maybe, you are connecting not to HTTP port? (error code is 100359)");
  EXPECT_EQ(PostError<gate::EElHTTPSConnectionShutdownError>(gateway.Url()),
            "Connection lost (error code is 100354)");
  // Calling rfind with position 0 tests for a prefix, so the error code of a cut-off body is left
  // open. An empty message gives npos and fails.
  EXPECT_EQ(PostError<gate::EElSSLClientConnectionLostError>(gateway.Url())
                .rfind("Connection lost (error code is ", 0),
            0u);
}

// The scheme is checked before the connect, so the gateway, although it listens on that very port,
// counts no connection.
TEST_F(HttpsClientTest, UnsupportedSchemeFailsBeforeAnyConnection) {
  TestGateway gateway;
  std::string url = "ftp://127.0.0.1:" + std::to_string(gateway.Port()) + "/uslugi/dokumenty/";
  EXPECT_EQ(PostError<gate::EElHTTPSClientError>(url),
            "Unsupported protocol name (ftp) specified in URL (error code is 100355)");
  EXPECT_EQ(gateway.Connections(), 0);
}

TEST_F(HttpsClientTest, NothingListeningIsALostConnection) {
  std::string url;
  {
    // Destroyed at the end of this block, which leaves a well-formed URL with a port where nothing
    // listens any more.
    TestGateway gone;
    url = gone.Url();
  }
  EXPECT_EQ(PostError<gate::EElHTTPSConnectionShutdownError>(url), "Connection lost (error code is 100353)");
}

// Without TLS the request head is the same byte for byte, and decoding and reuse of the connection
// work as they do over TLS.
TEST_F(HttpsClientTest, PlainHttpWorksTheSameWay) {
  testgw::GatewayOptions options;
  options.tls = false;
  TestGateway gateway(options);
  gateway.Enqueue(
      {KeptReply(Ok(httpstest::Gzip("plain"), {"Content-Encoding: gzip"})), KeptReply(Ok("again"))});
  EXPECT_EQ(Post(gateway.Url()), 200);
  EXPECT_EQ(output_, "plain");
  EXPECT_EQ(Post(gateway.Url()), 200);
  EXPECT_EQ(gateway.Connections(), 1);
  EXPECT_EQ(gateway.Requests()[0].bytes, GatewayHead(gateway, "/uslugi/dokumenty/", kBody.size()) + kBody);
}

struct RefusalCase {
  const char* name;
  testgw::ServerCertificate certificate;
  // Chooses the client's trust file: the intermediate CA alone if true, the root CA if false.
  bool intermediateOnlyTrust;
};

class CertificateRefusal : public testing::TestWithParam<RefusalCase> {};

// The client reaches the gateway, hence one connection, but the handshake stays unfinished. The
// request, which holds the document, must not leave the client until the certificate has been
// accepted.
TEST_P(CertificateRefusal, EndsTheHandshakeBeforeAnyRequestByte) {
  const auto& pki = testgw::TestPki::Get();
  ClientUnderTest client(GetParam().intermediateOnlyTrust ? pki.intermediateCaFile : pki.rootCaFile);
  testgw::GatewayOptions options;
  options.certificate = GetParam().certificate;
  TestGateway gateway(options);
  gateway.Enqueue(Reaction::Reply(Ok("never")));
  EXPECT_EQ(client.PostError<gate::EElHTTPSConnectionShutdownError>(gateway.Url()),
            "Connection lost (error code is 100353)");
  EXPECT_EQ(gateway.Connections(), 1);
  EXPECT_EQ(gateway.CompletedHandshakes(), 0);
  EXPECT_TRUE(gateway.Requests().empty());
}

// The last row presents a valid certificate, so the trust file is the one reason for its refusal:
// trusting an intermediate does not replace trusting the root above it.
INSTANTIATE_TEST_SUITE_P(
    Table, CertificateRefusal,
    testing::Values(RefusalCase{"Expired", testgw::ServerCertificate::Expired, false},
                    RefusalCase{"WrongHost", testgw::ServerCertificate::WrongHost, false},
                    RefusalCase{"UntrustedRoot", testgw::ServerCertificate::UntrustedRoot, false},
                    RefusalCase{"IntermediateOnlyTrusted", testgw::ServerCertificate::Valid, true}),
    [](const testing::TestParamInfo<RefusalCase>& tested) { return tested.param.name; });

// Replaces the window's decision with a handler that accepts everything, and shows that the
// handler alone decides: a certificate for the wrong host passes. With no handler set, a server is
// refused.
TEST_F(HttpsClientTest, TheHandlerSeesTheChainRootEndFirstAndDecides) {
  TestGateway gateway;
  gateway.Enqueue(Reaction::Reply(Ok("accepted")));
  std::vector<std::string> seen;
  client_.SetOnCertificateValidate([&](gate::TElHTTPSClient& sender, X509* certificate, bool& validate) {
    EXPECT_FALSE(validate);
    EXPECT_EQ(sender.CurrentHost(), "127.0.0.1");
    // During the call, the sender's chain and index point at the very certificate that was passed
    // in; the acceptance check gets both the sender and the certificate.
    EXPECT_EQ(sender.CertificateChain().at(sender.CertificateChainIndex()), certificate);
    char name[256];
    X509_NAME_oneline(X509_get_subject_name(certificate), name, sizeof(name));
    seen.emplace_back(name);
    validate = true;  // accepts even what the window's decision would not
  });
  testgw::GatewayOptions wrongHost;
  wrongHost.certificate = testgw::ServerCertificate::WrongHost;
  TestGateway other(wrongHost);
  other.Enqueue(Reaction::Reply(Ok("accepted")));
  EXPECT_EQ(Post(other.Url()), 200);
  // Two calls, first for the intermediate and then for the server's own certificate. The ASSERT
  // protects the indexing below.
  ASSERT_EQ(seen.size(), 2u);
  // The first letter is left out of the search so that either "Intermediate" or "intermediate"
  // matches.
  EXPECT_NE(seen[0].find("ntermediate"), std::string::npos) << seen[0];
  EXPECT_EQ(seen[1].find("ntermediate"), std::string::npos) << seen[1];

  // Posting to the other gateway now needs a new handshake, so the earlier acceptance cannot carry
  // over.
  client_.SetOnCertificateValidate(nullptr);
  EXPECT_EQ(PostError<gate::EElHTTPSConnectionShutdownError>(gateway.Url()),
            "Connection lost (error code is 100353)");
  EXPECT_TRUE(gateway.Requests().empty());
}

// The expected messages kReceivedPast and kDecodedPast spell this number out as 4096, so a change
// here has to be made there too.
constexpr std::size_t kSmallBodyLimit = 4096;

// Sets the limits on received and on decoded bytes to the same value; the message then tells which
// of them was passed.
gate::HTTPSClientLimits SmallBodyLimits() {
  gate::HTTPSClientLimits limits{kTestTimeout};
  limits.maxAnswerBodyBytes = kSmallBodyLimit;
  limits.maxDecodedBodyBytes = kSmallBodyLimit;
  return limits;
}

// 4097 bytes, a single byte over the limit.
const std::string kPastTheLimit(kSmallBodyLimit + 1, 'L');
// One megabyte of zeros compresses to well under 4096 bytes. The received body thus stays within
// its limit, and only the decoded size can stop the request.
const std::string kZeros(1024 * 1024, '\0');

// Borrows DecodingCase for its answer and error; the body field is not read here, and the rows
// leave it empty.
class PastALimit : public testing::TestWithParam<DecodingCase> {};

// Spells out the try and catch instead of using PostError because it checks the error code as well
// as the message.
TEST_P(PastALimit, StopsTheRequestAndClosesTheConnection) {
  ClientUnderTest c(testgw::TestPki::Get().rootCaFile, SmallBodyLimits());
  TestGateway gateway;
  // The gateway would keep the connection open and, for a body without length, never end it.
  gateway.Enqueue({KeptReply(GetParam().answer), Reaction::Reply(Ok("afterwards"))});
  try {
    c.Post(gateway.Url());
    ADD_FAILURE() << "no error";
  } catch (const gate::EElHTTPSClientError& e) {
    EXPECT_EQ(e.Message(), GetParam().error);
    EXPECT_EQ(e.ErrorCode(), 100363);
  }
  // The unread rest of the oversized body would come before the next answer, so the client has to
  // connect again.
  EXPECT_EQ(c.Post(gateway.Url()), 200);
  EXPECT_EQ(c.output_, "afterwards");
  EXPECT_EQ(gateway.Connections(), 2);
}

const std::string kReceivedPast = "Answer body exceeds the limit of 4096 bytes (error code is 100363)";
const std::string kDecodedPast = "Decoded answer body exceeds the limit of 4096 bytes (error code is 100363)";

// Each way of marking a body's end is tried one byte over the received limit, and gzip and deflate
// over the decoded limit, both as content and as transfer codings.
INSTANTIATE_TEST_SUITE_P(
    Table, PastALimit,
    testing::Values(
        DecodingCase{"ByContentLength", Ok(kPastTheLimit), "", kReceivedPast},
        DecodingCase{"ByChunks",
                     HttpAnswer(200, "OK", {"Transfer-Encoding: chunked"},
                                testgw::ChunkedWithExtras(kPastTheLimit, 1000), false),
                     "", kReceivedPast},
        DecodingCase{"ReadUntilClose", HttpAnswer(200, "OK", {}, kPastTheLimit, false), "", kReceivedPast},
        DecodingCase{"GzipContent", Ok(httpstest::Gzip(kZeros), {"Content-Encoding: gzip"}), "",
                     kDecodedPast},
        DecodingCase{"DeflateContent", Ok(httpstest::Zlib(kZeros), {"Content-Encoding: deflate"}), "",
                     kDecodedPast},
        DecodingCase{"GzipTransferChunked",
                     HttpAnswer(200, "OK", {"Transfer-Encoding: gzip, chunked"},
                                testgw::ChunkedWithExtras(httpstest::Gzip(kZeros), 500), false),
                     "", kDecodedPast},
        DecodingCase{"DeflateTransfer", Ok(httpstest::Zlib(kZeros), {"Transfer-Encoding: deflate"}), "",
                     kDecodedPast}),
    [](const testing::TestParamInfo<DecodingCase>& tested) { return tested.param.name; });

// Every pause of the server is far shorter than the silence time-out: only the limit on the whole
// request can end these.
constexpr std::chrono::milliseconds kShortRequestLimit = 400ms;

// Keeps the silence limit at 3000 ms and caps the whole request at 400 ms, so that the cap is
// reached first.
gate::HTTPSClientLimits ShortRequestLimit() {
  gate::HTTPSClientLimits limits{kTestTimeout};
  limits.requestTimeLimit = kShortRequestLimit;
  return limits;
}

// Passing the request limit raises the same error as silence does. The Post that follows succeeds,
// which shows that each Post starts with its full time and that the half-read connection is
// dropped.
TEST(HttpsClient, AServerThatTricklesIsCutOffByTheRequestLimit) {
  ClientUnderTest c(testgw::TestPki::Get().rootCaFile, ShortRequestLimit());
  TestGateway gateway;
  gateway.Enqueue({Reaction::Trickle(Ok(std::string(100, 't')), 20ms), Reaction::Reply(Ok("recovered"))});
  EXPECT_EQ(c.PostError<gate::EElSocketError>(gateway.Url()), "Connection timeout (error code is 96270)");
  EXPECT_EQ(c.Post(gateway.Url()), 200);
  EXPECT_EQ(c.output_, "recovered");
  EXPECT_EQ(gateway.Connections(), 2);
}

// Three answers delayed by 200 ms each add up to 600 ms against a limit of 400 ms. A clock started
// anew at each redirection would see 200 ms every time and let the request finish.
TEST(HttpsClient, TheRequestLimitCoversEveryRedirection) {
  ClientUnderTest c(testgw::TestPki::Get().rootCaFile, ShortRequestLimit());
  TestGateway gateway;
  // Each answer alone comes well within the limit; the three together do not.
  Reaction slowRedirection = KeptReply(HttpAnswer(303, "See Other", {"Location: /next"}, ""));
  slowRedirection.delay = kShortRequestLimit / 2;
  Reaction slowFinal = KeptReply(Ok("final"));
  slowFinal.delay = kShortRequestLimit / 2;
  gateway.Enqueue({slowRedirection, slowRedirection, slowFinal});
  EXPECT_EQ(c.PostError<gate::EElSocketError>(gateway.Url()), "Connection timeout (error code is 96270)");
}

struct RefusedRedirectionCase {
  const char* name;
  std::string location;  // "{plain}" stands for the address of a listening plain-HTTP gateway
  std::string message;
};

class RefusedRedirection : public HttpsClientTest,
                           public testing::WithParamInterface<RefusedRedirectionCase> {};

// Both gateways would answer if asked: the first holds a second reaction for Locations that lead
// back to it, and the plain one listens. One request on the first and no connection on the other
// therefore prove that the client stopped by itself.
TEST_P(RefusedRedirection, SendsNoByteToTheLocation) {
  testgw::GatewayOptions plainOptions;
  plainOptions.tls = false;
  TestGateway gateway, plain(plainOptions);
  std::string location = GetParam().location;
  if (auto at = location.find("{plain}"); at != std::string::npos) {
    // 7 is the length of "{plain}"; the address with the current port takes its place, since the
    // port is known only at run time.
    location.replace(at, 7, "127.0.0.1:" + std::to_string(plain.Port()));
  }
  gateway.Enqueue(
      {KeptReply(HttpAnswer(303, "See Other", {"Location: " + location}, "")), KeptReply(Ok("no"))});
  plain.Enqueue(KeptReply(Ok("no")));
  EXPECT_EQ(PostError<gate::EElHTTPSClientError>(gateway.Url()), GetParam().message);
  EXPECT_EQ(gateway.Requests().size(), 1u);
  EXPECT_EQ(plain.Connections(), 0);
}

const std::string kNotHttps = "Redirection to a non-https URL refused (error code is 100355)";
const std::string kControl =
    "Redirection to a URL holding a control character refused (error code is 100355)";
const std::string kCredentials = "A user name or password in the URL is not supported (error code is 100355)";

// The octal \001 is deliberate: in "\x01b" the b would be read as another hex digit, giving the
// single character 1b. The row with the carriage return at the end requires the check to see the
// Location before such a character is trimmed away. The credentials row uses https, so it cannot
// be refused for its scheme instead.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedRedirection,
    testing::Values(RefusedRedirectionCase{"PlainHttp", "http://{plain}/uslugi/dokumenty/", kNotHttps},
                    RefusedRedirectionCase{"ControlCharacter", "/a\001b", kControl},
                    RefusedRedirectionCase{"CarriageReturn", "/a\rb", kControl},
                    RefusedRedirectionCase{"CarriageReturnAtTheEnd", "/a\r", kControl},
                    RefusedRedirectionCase{"Tab", "/a\tb", kControl},
                    RefusedRedirectionCase{"Delete", "/a\x7f", kControl},
                    RefusedRedirectionCase{"Credentials", "https://user:secret@{plain}/", kCredentials}),
    [](const testing::TestParamInfo<RefusedRedirectionCase>& tested) { return tested.param.name; });

struct RedirectedCertificateCase {
  const char* name;
  testgw::ServerCertificate certificate;  // of the gateway the Location names
  // Whether the certificate covers localhost, the host that the Location names.
  bool accepted;
};

class CertificateAfterRedirection : public HttpsClientTest,
                                    public testing::WithParamInterface<RedirectedCertificateCase> {};

// The first gateway's certificate names 127.0.0.1, where the request starts; the Location names
// localhost. Only a check against the new host accepts a certificate that names localhost alone
// and refuses one that names 127.0.0.1 alone.
TEST_P(CertificateAfterRedirection, IsCheckedAgainstTheNewHost) {
  constexpr const char* kNewHost = "localhost";
  testgw::GatewayOptions secondOptions;
  secondOptions.certificate = GetParam().certificate;
  TestGateway first, second(secondOptions);
  const std::string location =
      "https://" + std::string(kNewHost) + ":" + std::to_string(second.Port()) + "/next";
  first.Enqueue(KeptReply(HttpAnswer(303, "See Other", {"Location: " + location}, "")));
  second.Enqueue(KeptReply(Ok("moved")));
  std::vector<std::string> checkedHosts;
  // Makes the same decision as the window's handler, but notes for each call which host the client
  // believed it was talking to.
  client_.SetOnCertificateValidate([&](gate::TElHTTPSClient& sender, X509* certificate, bool& validate) {
    checkedHosts.push_back(sender.CurrentHost());
    validate = gate::IsServerCertificateAcceptable(sender, certificate);
  });
  if (GetParam().accepted) {
    EXPECT_EQ(Post(first.Url()), 200);
    EXPECT_EQ(output_, "moved");
    EXPECT_EQ(second.Requests().size(), 1u);
  } else {
    // The first gateway was accepted and has answered, yet the Post as a whole fails: the
    // redirected request must not reach a server whose certificate does not fit.
    EXPECT_EQ(PostError<gate::EElHTTPSConnectionShutdownError>(first.Url()),
              "Connection lost (error code is 100353)");
    EXPECT_EQ(second.CompletedHandshakes(), 0);
    EXPECT_TRUE(second.Requests().empty());
  }
  // Calling front() or back() on an empty vector is undefined, hence the ASSERT. Only the two ends
  // are compared because the handler runs once per certificate, so a host can appear several
  // times.
  ASSERT_FALSE(checkedHosts.empty());
  EXPECT_EQ(checkedHosts.front(), "127.0.0.1");
  EXPECT_EQ(checkedHosts.back(), kNewHost);
}

// The middle row is the telling one: its certificate would pass if the client still checked
// against the host where the request started.
INSTANTIATE_TEST_SUITE_P(
    Table, CertificateAfterRedirection,
    testing::Values(
        RedirectedCertificateCase{"NamesTheNewHost", testgw::ServerCertificate::LocalhostOnly, true},
        RedirectedCertificateCase{"NamesOnlyTheFirstHost", testgw::ServerCertificate::LoopbackAddressOnly,
                                  false},
        RedirectedCertificateCase{"NamesAnotherHost", testgw::ServerCertificate::WrongHost, false}),
    [](const testing::TestParamInfo<RedirectedCertificateCase>& tested) { return tested.param.name; });

struct RefusedPostUrlCase {
  const char* name;
  std::string before;  // put between "https://" and the gateway's address
  std::string after;   // put after the address
  std::string message;
};

class RefusedPostUrl : public HttpsClientTest, public testing::WithParamInterface<RefusedPostUrlCase> {};

// The URL given by the caller is refused before the connect. The separate search for "secret"
// keeps the rule on its own feet: an error text, which may end up in front of a user or in a log,
// must not repeat the password, even if the expected message is reworded.
TEST_P(RefusedPostUrl, BeforeAnyConnectionAndWithoutThePassword) {
  TestGateway gateway;
  gateway.Enqueue(Reaction::Reply(Ok("no")));
  std::string url =
      "https://" + GetParam().before + "127.0.0.1:" + std::to_string(gateway.Port()) + GetParam().after;
  std::string message = PostError<gate::EElHTTPSClientError>(url);
  EXPECT_EQ(message, GetParam().message);
  EXPECT_EQ(message.find("secret"), std::string::npos);
  EXPECT_EQ(gateway.Connections(), 0);
}

const std::string kControlInUrl = "A control character in the URL is not supported (error code is 100355)";

// A user name or a password alone is refused just like the pair. If the line break went out as
// written, it would end the request line early and turn "X-Injected: 1" into a header of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedPostUrl,
    testing::Values(RefusedPostUrlCase{"UserAndPassword", "user:secret@", "/uslugi/dokumenty/", kCredentials},
                    RefusedPostUrlCase{"UserOnly", "user@", "/uslugi/dokumenty/", kCredentials},
                    RefusedPostUrlCase{"PasswordOnly", ":secret@", "/uslugi/dokumenty/", kCredentials},
                    RefusedPostUrlCase{"LineBreak", "", "/uslugi/dokumenty/\r\nX-Injected: 1", kControlInUrl},
                    RefusedPostUrlCase{"ControlCharacter", "", "/uslugi/\x1b/", kControlInUrl}),
    [](const testing::TestParamInfo<RefusedPostUrlCase>& tested) { return tested.param.name; });

}  // namespace
