#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gateway/base/errors.h"
#include "gateway/soap_https/answer_decoding.h"
#include "gateway/soap_https/byte_source.h"
#include "gateway/soap_https/http_answer_reader.h"
#include "tests/soap_https/compress_for_tests.h"
#include "tests/support/chunked_body.h"

namespace {

using gate::https::BodyFraming;
using gate::https::ByteSource;
using gate::https::HttpAnswerHead;
using gate::https::HttpAnswerReader;
using gate::https::PlanBody;

// Hands out a scripted answer in small pieces, then reports the peer's close.
class ScriptedSource : public ByteSource {
 public:
  explicit ScriptedSource(std::string bytes, std::size_t piece = 7)
      : bytes_(std::move(bytes)), piece_(piece) {}
  std::size_t ReadSome(char* buffer, std::size_t size) override {
    std::size_t n = std::min({size, piece_, bytes_.size() - offset_});
    std::memcpy(buffer, bytes_.data() + offset_, n);
    offset_ += n;
    return n;
  }
  std::size_t Consumed() const { return offset_; }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t offset_ = 0;
};

struct Read {
  HttpAnswerHead head;
  std::string body;
  bool keepAlive;
  bool surplus;
};

Read ReadAll(const std::string& raw) {
  ScriptedSource source(raw);
  HttpAnswerReader reader(source);
  Read out;
  out.head = reader.ReadHead();
  auto plan = PlanBody(out.head);
  out.body = gate::https::DecodeAnswerBody(out.head, plan, reader.ReadBody(plan));
  out.keepAlive = out.head.AllowsKeepAlive() && plan.framing != BodyFraming::UntilClose;
  out.surplus = reader.HasSurplus();
  return out;
}

TEST(AnswerReading, InterimAnswersAreSkippedAndHeadersKept) {
  Read r = ReadAll(
      "HTTP/1.1 100 Continue\r\n\r\n"
      "HTTP/1.1 102 Processing\r\nX-A: 1\r\n\r\n"
      "HTTP/1.1 200 OK fine\r\nContent-Length: 5\r\nX-Folded: a\r\n  b\r\nSet-Cookie: c=1\r\n\r\nhello");
  EXPECT_EQ(r.head.status, 200);
  EXPECT_EQ(r.head.reason, "OK fine");
  EXPECT_EQ(r.head.Header("x-folded"), "a b");
  EXPECT_EQ(r.head.Header("X-A"), std::nullopt);
  EXPECT_EQ(r.body, "hello");
}

TEST(AnswerReading, BareLineFeedsAndMissingReasonAreAccepted) {
  Read r = ReadAll("HTTP/1.0 404\nContent-Length: 2\n\nno");
  EXPECT_EQ(r.head.status, 404);
  EXPECT_EQ(r.body, "no");
}

// A raw answer with a name for the test's title.
struct RawAnswer {
  const char* name;
  std::string raw;
};

std::string RawAnswerName(const testing::TestParamInfo<RawAnswer>& tested) { return tested.param.name; }

class NotHttp : public testing::TestWithParam<RawAnswer> {};

TEST_P(NotHttp, StatusLineIsRefused) {
  try {
    ReadAll(GetParam().raw);
    FAIL() << "accepted";
  } catch (const gate::EElHTTPSClientError& e) {
    EXPECT_STREQ(
        e.what(),
        "Invalid server response. Maybe, you are connecting not to HTTP port? (error code is 100359)");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NotHttp,
                         testing::Values(RawAnswer{"OtherProtocol", "SSH-2.0-OpenSSH_9.2\r\n"},
                                         RawAnswer{"Http2", "HTTP/2 200 OK\r\n\r\n"},
                                         RawAnswer{"StatusNotANumber", "HTTP/1.1 20x OK\r\n\r\n"},
                                         RawAnswer{"TwoBlanksBeforeTheStatus", "HTTP/1.1  200 OK\r\n\r\n"},
                                         RawAnswer{"LowerCaseName", "http/1.1 200 OK\r\n\r\n"},
                                         RawAnswer{"NoStatus", "HTTP/1.1\r\n\r\n"},
                                         RawAnswer{"EmptyLineFirst", "\r\nHTTP/1.1 200 OK\r\n\r\n"},
                                         RawAnswer{"FourDigitStatus", "HTTP/1.1 2000 OK\r\n\r\n"}),
                         RawAnswerName);

TEST(AnswerReading, GarbageIsRefusedWithoutWaitingForALineEnd) {
  // The source would report a close next; refusing first shows nothing more was awaited.
  ScriptedSource source("<html>", 100);
  HttpAnswerReader reader(source);
  EXPECT_THROW(reader.ReadHead(), gate::EElHTTPSClientError);
}

class CloseBeforeAStatusLine : public testing::TestWithParam<RawAnswer> {};

TEST_P(CloseBeforeAStatusLine, IsAShutdown) {
  try {
    ReadAll(GetParam().raw);
    FAIL() << "accepted";
  } catch (const gate::EElHTTPSConnectionShutdownError& e) {
    EXPECT_STREQ(e.what(), "Connection lost (error code is 100354)");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CloseBeforeAStatusLine,
                         testing::Values(RawAnswer{"NothingAtAll", ""},
                                         RawAnswer{"StatusLineCutShort", "HTTP/1.1 200 O"}),
                         RawAnswerName);

class CloseInsideTheAnswer : public testing::TestWithParam<RawAnswer> {};

TEST_P(CloseInsideTheAnswer, IsALostConnection) {
  EXPECT_THROW(ReadAll(GetParam().raw), gate::EElSSLClientConnectionLostError);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CloseInsideTheAnswer,
    testing::Values(RawAnswer{"InTheHeaders", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n"},
                    RawAnswer{"BeforeTheContentLength", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort"},
                    RawAnswer{"InsideAChunk",
                              "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabc"}),
    RawAnswerName);

struct FramingCase {
  const char* name;
  std::string raw;
  int status;
  std::string body;
  bool keepAlive;
};

class Framing : public testing::TestWithParam<FramingCase> {};

TEST_P(Framing, BodyEndAndKeepAlive) {
  const FramingCase& c = GetParam();
  Read r = ReadAll(c.raw);
  EXPECT_EQ(r.head.status, c.status);
  EXPECT_EQ(r.body, c.body);
  EXPECT_EQ(r.keepAlive, c.keepAlive);
  EXPECT_FALSE(r.surplus);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Framing,
    testing::Values(
        FramingCase{"Http11Default", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", 200, "abc", true},
        FramingCase{"Http11Close", "HTTP/1.1 200 OK\r\nConnection: Close\r\nContent-Length: 3\r\n\r\nabc",
                    200, "abc", false},
        FramingCase{"Http10Default", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc", 200, "abc", false},
        FramingCase{"Http10KeepAlive",
                    "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 3\r\n\r\nabc", 200, "abc",
                    true},
        FramingCase{"UntilClose", "HTTP/1.1 200 OK\r\n\r\nall of it\r\nuntil the end", 200,
                    "all of it\r\nuntil the end", false},
        FramingCase{"NoContent", "HTTP/1.1 204 No Content\r\nContent-Length: 3\r\n\r\n", 204, "", true},
        FramingCase{"NotModified", "HTTP/1.1 304 Not Modified\r\n\r\n", 304, "", true},
        FramingCase{"ChunkedBeatsLength",
                    "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n" +
                        testgw::ChunkedWithExtras("chunked body", 5),
                    200, "chunked body", true},
        FramingCase{"GzipTransferThenChunked",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" +
                        testgw::ChunkedWithExtras(httpstest::Gzip("zipped"), 4),
                    200, "zipped", true},
        FramingCase{"DeflateTransferWithLength",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: deflate\r\nContent-Length: " +
                        std::to_string(httpstest::Zlib("deflated").size()) + "\r\n\r\n" +
                        httpstest::Zlib("deflated"),
                    200, "deflated", true},
        FramingCase{"UnknownTransferPassedThrough",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: x-custom\r\nContent-Length: 5\r\n\r\nas is", 200,
                    "as is", true},
        FramingCase{"GzipContentOverChunked",
                    "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
                        testgw::ChunkedWithExtras(httpstest::Gzip("content coded"), 3),
                    200, "content coded", true}),
    [](const testing::TestParamInfo<FramingCase>& tested) { return tested.param.name; });

TEST(AnswerReading, ContentLengthThatIsNotANumberIsRefused) {
  EXPECT_THROW(ReadAll("HTTP/1.1 200 OK\r\nContent-Length: 3x\r\n\r\nabc"), gate::EElHTTPSClientError);
  EXPECT_THROW(ReadAll("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd"),
               gate::EElHTTPSClientError);
}

TEST(AnswerReading, BytesAfterTheAnswerAreNoticed) {
  EXPECT_TRUE(ReadAll("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nab").surplus);
}

constexpr gate::https::AnswerLimits kSmallLimits{200, 1000, 1000};
constexpr std::size_t kLimitPiece = 512;
const std::string kHeadTooLarge =
    "Invalid server response. Maybe, you are connecting not to HTTP port? (error code is 100359)";
const std::string kBodyTooLarge = "Answer body exceeds the limit of 1000 bytes (error code is 100363)";
const std::string kDecodedTooLarge =
    "Decoded answer body exceeds the limit of 1000 bytes (error code is 100363)";

std::string Interim(int number) {
  return "HTTP/1.1 102 Processing\r\nX-Step: " + std::to_string(number) +
         "\r\nX-Pad: " + std::string(40, 'p') + "\r\n\r\n";
}

struct LimitCase {
  const char* name;
  std::string raw;
  std::string error;  // the message, or empty when the answer is within the limits
};

class Limits : public testing::TestWithParam<LimitCase> {};

TEST_P(Limits, StopTheAnswerAsSoonAsOneIsPassed) {
  const LimitCase& c = GetParam();
  ScriptedSource source(c.raw, kLimitPiece);
  std::string error;
  try {
    HttpAnswerReader reader(source, kSmallLimits);
    HttpAnswerHead head = reader.ReadHead();
    auto plan = PlanBody(head);
    gate::https::DecodeAnswerBody(head, plan, reader.ReadBody(plan), kSmallLimits.maxDecodedBytes);
  } catch (const gate::EElHTTPSClientError& e) {
    error = e.Message();
  }
  EXPECT_EQ(error, c.error);
  // Nothing is read beyond the piece that crossed a limit.
  EXPECT_LE(source.Consumed(), kSmallLimits.maxHeadBytes + kSmallLimits.maxBodyBytes + kLimitPiece);
}

const std::string kOk = "HTTP/1.1 200 OK\r\n";
const std::string kLargeBody(100000, 'b');

INSTANTIATE_TEST_SUITE_P(
    Table, Limits,
    testing::Values(
        // No body byte follows: a client that waited for them would see a close instead.
        LimitCase{"LengthPastTheLimitRefusedBeforeReading", kOk + "Content-Length: 1001\r\n\r\n",
                  kBodyTooLarge},
        LimitCase{"HugeLength", kOk + "Content-Length: 1099511627776\r\n\r\n", kBodyTooLarge},
        LimitCase{"LengthAtTheLimit", kOk + "Content-Length: 1000\r\n\r\n" + std::string(1000, 'b'), ""},
        LimitCase{"ChunkedPastTheLimit",
                  kOk + "Transfer-Encoding: chunked\r\n\r\n" + testgw::ChunkedWithExtras(kLargeBody, 300),
                  kBodyTooLarge},
        // The body counts as it arrives, chunk framing included.
        LimitCase{
            "ChunkFramingPastTheLimit",
            kOk + "Transfer-Encoding: chunked\r\n\r\n" + testgw::ChunkedWithExtras(std::string(900, 'b'), 10),
            kBodyTooLarge},
        LimitCase{"ChunkedWithinTheLimit",
                  kOk + "Transfer-Encoding: chunked\r\n\r\n" +
                      testgw::ChunkedWithExtras(std::string(900, 'b'), 300),
                  ""},
        LimitCase{"UntilClosePastTheLimit", kOk + "\r\n" + kLargeBody, kBodyTooLarge},
        LimitCase{"UntilCloseAtTheLimit", kOk + "\r\n" + std::string(1000, 'b'), ""},
        LimitCase{"GzipContentPastTheDecodedLimit",
                  kOk + "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
                      testgw::ChunkedWithExtras(httpstest::Gzip(kLargeBody), 100),
                  kDecodedTooLarge},
        LimitCase{"DeflateTransferPastTheDecodedLimit",
                  kOk + "Transfer-Encoding: deflate\r\n\r\n" + httpstest::Zlib(kLargeBody), kDecodedTooLarge},
        // Each interim answer alone fits; together with the final head they do not.
        LimitCase{"HeadAcrossInterimAnswers",
                  Interim(1) + Interim(2) + Interim(3) + kOk + "Content-Length: 0\r\n\r\n", kHeadTooLarge},
        LimitCase{"InterimAnswersWithinTheHeadLimit", Interim(1) + kOk + "Content-Length: 0\r\n\r\n", ""},
        LimitCase{"TrailersPastTheHeadLimit",
                  Interim(1) + kOk + "Transfer-Encoding: chunked\r\n\r\n1\r\nb\r\n0\r\nX-Trailer: " +
                      std::string(100, 't') + "\r\n\r\n",
                  kHeadTooLarge}),
    [](const testing::TestParamInfo<LimitCase>& tested) { return tested.param.name; });

}  // namespace
