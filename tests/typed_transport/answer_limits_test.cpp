// The limit on the size of an answer body.

#include <gtest/gtest.h>

#include <string>

#include "gateway/typed_transport/answer_body.h"
#include "gateway/typed_transport/http_req_resp.h"
#include "tests/support/chunked_body.h"
#include "tests/support/test_gateway.h"
#include "tests/typed_transport/transport_test_support.h"

namespace {

using testgw::Chunked;
using testgw::HttpAnswer;
using transport_test::ExpectHttpError;

// The message expected in BodyOverLimitTest spells this number out, so a change here has to be
// made there too.
constexpr std::size_t kTestBodyLimit = 64;
constexpr std::size_t kAnnouncedButNeverSent = 1000000;

std::string Bytes(std::size_t count) { return std::string(count, 'b'); }

TEST(AnswerBodyTest, GrowthNeverTakesTheCapacityPastTheLimit) {
  constexpr std::size_t kLimit = 1000;
  gate::AnswerBody body(kLimit);
  std::size_t piece = 1;
  while (body.Append(Bytes(piece))) {
    EXPECT_LE(body.Text().capacity(), kLimit);
    piece = piece % 97 + 1;  // uneven pieces, so growth meets the limit at any point
  }
  EXPECT_LE(body.Text().capacity(), kLimit);
  // Pieces of 1, 2, 3 and so on up to 44 bytes add up to 990. The next one, 45 bytes, would make
  // 1035, so Append returns false and the loop ends. If that refused piece left nothing behind,
  // this call adds the missing 10 bytes and shows that a body of exactly the limit is accepted.
  EXPECT_TRUE(body.Append(Bytes(kLimit - body.Text().size())));
  EXPECT_EQ(body.Text().size(), kLimit);
  EXPECT_FALSE(body.Append("b"));
  EXPECT_EQ(body.Text().size(), kLimit);

  gate::AnswerBody announced(kLimit);
  // A length that was merely announced must not size the buffer beyond the limit, or a header
  // alone could claim a megabyte here.
  announced.ReserveAnnounced(kAnnouncedButNeverSent);
  EXPECT_LE(announced.Text().capacity(), kLimit);
}

TEST(AnswerLimitsTest, DefaultsAreTheNamedLimits) {
  const gate::TransportOptions defaults;
  // 268435456 is 256 * 1024 * 1024. Both defaults are written out as literals, so changing one in
  // the options fails here until the test is changed as well.
  EXPECT_EQ(defaults.maxAnswerBody, 268435456u);
  EXPECT_EQ(defaults.requestDeadline, std::chrono::minutes(10));
}

struct BodyCase {
  const char* name;
  std::string answer;
  // Keep the connection open after the answer: a transport that waited for the announced
  // length would be caught by the silence limit instead.
  bool keepOpen = false;
};

std::ostream& operator<<(std::ostream& out, const BodyCase& c) { return out << c.name; }

BodyCase WithLength(const char* name, std::size_t size, int status = 200) {
  return {name, transport_test::XmlAnswer(status, "OK", Bytes(size))};
}

// For 65 bytes the chunks hold 32 and 33, each well under the limit of 64, so the excess shows up
// in the running total and not in a single chunk.
BodyCase ChunkedOf(const char* name, std::size_t size) {
  const std::string body = Bytes(size);
  const std::size_t half = size / 2;
  return {name, HttpAnswer(200, "OK", {"Content-Type: text/xml", "Transfer-Encoding: chunked"},
                           Chunked({body.substr(0, half), body.substr(half)}), false)};
}

// With neither a length nor chunk framing, the close of the connection is what ends the body.
// keepOpen must therefore stay false, or the transport would wait for more.
BodyCase UntilClose(const char* name, std::size_t size) {
  return {name, HttpAnswer(200, "OK", {"Content-Type: text/xml"}, Bytes(size), false)};
}

class BodyLimitTest : public testing::TestWithParam<BodyCase> {
 protected:
  static void SetUpTestSuite() { transport_test::KeepLoopbackDirect(); }

  static gate::TransportOptions LimitedOptions() {
    gate::TransportOptions options = transport_test::TestOptions();
    options.maxAnswerBody = kTestBodyLimit;
    return options;
  }
  // GoogleTest builds a new fixture for each case, so the connection count starts from zero every
  // time.
  testgw::TestGateway gateway_;
};

class BodyWithinLimitTest : public BodyLimitTest {};
class BodyOverLimitTest : public BodyLimitTest {};

TEST_P(BodyWithinLimitTest, ComesBackWhole) {
  gateway_.Enqueue(testgw::Reaction::Reply(GetParam().answer));
  gate::THTTPReqResp transport(LimitedOptions());
  transport.SetURL(gateway_.Url());
  std::string response;
  transport.Execute("<request/>", response);
  EXPECT_EQ(response, Bytes(kTestBodyLimit));
}

INSTANTIATE_TEST_SUITE_P(Answers, BodyWithinLimitTest,
                         testing::Values(WithLength("LengthAtTheLimit", kTestBodyLimit),
                                         ChunkedOf("ChunkedAtTheLimit", kTestBodyLimit),
                                         UntilClose("UntilCloseAtTheLimit", kTestBodyLimit)),
                         [](const testing::TestParamInfo<BodyCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_P(BodyOverLimitTest, StopsTheRequestNamingTheLimitAndDropsTheConnection) {
  // The second answer is for the follow-up request below, which uses the same transport after the
  // failure.
  gateway_.Enqueue({testgw::Reaction::Reply(GetParam().answer, GetParam().keepOpen),
                    testgw::Reaction::Reply(transport_test::XmlAnswer(200, "OK", "<next/>"))});
  gate::THTTPReqResp transport(LimitedOptions());
  transport.SetURL(gateway_.Url());
  transport.SetSoapAction(transport_test::kAction);
  std::string response;

  auto error = ExpectHttpError([&] { transport.Execute("<request/>", response); });
  EXPECT_EQ(error.Message(), "Answer body exceeds the limit of 64 bytes - URL:" + gateway_.Url() +
                                 " - SOAPAction:urn:requestUPO");
  // For this failure StatusCode holds a libcurl code and not an HTTP status, even when the answer
  // itself was a 500.
  EXPECT_EQ(error.StatusCode(), CURLE_FILESIZE_EXCEEDED);
  EXPECT_FALSE(transport.Connected());

  // The transport must stay usable after the error. It has to open a second connection for this,
  // because unread bytes of the oversized answer on the old one would be taken for the start of
  // the next answer.
  transport.Execute("<request/>", response);
  EXPECT_EQ(response, "<next/>");
  EXPECT_EQ(gateway_.Connections(), 2);
}

// The first case sends 8 bytes, far below the limit, so its refusal can come from the announced
// length alone. The other cases pass the limit by a single byte.
INSTANTIATE_TEST_SUITE_P(
    Answers, BodyOverLimitTest,
    testing::Values(BodyCase{"LengthAnnouncedOverTheLimit",
                             HttpAnswer(200, "OK", {"Content-Type: text/xml", "Content-Length: 1000000"},
                                        Bytes(8), false),
                             true},
                    WithLength("LengthOneOverTheLimit", kTestBodyLimit + 1),
                    WithLength("FaultOverTheLimit", kTestBodyLimit + 1, 500),
                    ChunkedOf("ChunkedOverTheLimit", kTestBodyLimit + 1),
                    UntilClose("UntilCloseOverTheLimit", kTestBodyLimit + 1)),
    [](const testing::TestParamInfo<BodyCase>& param) { return std::string(param.param.name); });

}  // namespace
