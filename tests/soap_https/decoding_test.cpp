#include <gtest/gtest.h>

#include <string>

#include "gateway/base/errors.h"
#include "gateway/soap_https/answer_decoding.h"
#include "gateway/soap_https/chunked_decoder.h"
#include "gateway/soap_https/inflate.h"
#include "tests/soap_https/compress_for_tests.h"
#include "tests/support/chunked_body.h"

namespace {

using gate::https::BodyFraming;
using gate::https::BodyPlan;
using gate::https::ChunkedDecoder;
using gate::https::HttpAnswerHead;
using gate::https::InflateStatus;

const std::string kPlain = std::string(5000, 'x') + "<ns:upo>zażółć</ns:upo>" + std::string(3000, 'y');

TEST(Inflate, AllThreeFormats) {
  std::string out;
  EXPECT_EQ(gate::https::Gunzip(httpstest::Gzip(kPlain), out), InflateStatus::Ok);
  EXPECT_EQ(out, kPlain);
  out.clear();
  EXPECT_EQ(gate::https::Inflate(httpstest::Zlib(kPlain), out), InflateStatus::Ok);
  EXPECT_EQ(out, kPlain);
  out.clear();
  EXPECT_EQ(gate::https::Inflate(httpstest::Compress(kPlain, httpstest::kRawDeflateBits), out),
            InflateStatus::Ok);
  EXPECT_EQ(out, kPlain);
  out.clear();
  EXPECT_EQ(gate::https::Gunzip(httpstest::Gzip("one ") + httpstest::Gzip("two"), out), InflateStatus::Ok);
  EXPECT_EQ(out, "one two");
}

TEST(Inflate, DamagedData) {
  std::string gz = httpstest::Gzip(kPlain);
  std::string out;
  EXPECT_EQ(gate::https::Gunzip("plain text", out), InflateStatus::BadGzipHeader);
  EXPECT_EQ(gate::https::Gunzip(gz.substr(0, gz.size() / 2), out), InflateStatus::Corrupt);
  std::string flipped = gz;
  flipped[20] = static_cast<char>(flipped[20] ^ 0x55);
  EXPECT_EQ(gate::https::Gunzip(flipped, out), InflateStatus::Corrupt);
  EXPECT_EQ(gate::https::Inflate("\x78\x9c not deflate", out), InflateStatus::Corrupt);
  std::string z = httpstest::Zlib(kPlain);
  EXPECT_EQ(gate::https::Inflate(z.substr(0, z.size() - 10), out), InflateStatus::Corrupt);
}

TEST(Chunked, FedByteByByteStopsAtTheLastChunk) {
  std::string coded = testgw::ChunkedWithExtras(kPlain, 777) + "NEXT";
  ChunkedDecoder decoder;
  std::string out;
  std::size_t i = 0;
  ChunkedDecoder::Status status = ChunkedDecoder::Status::NeedMore;
  for (; i < coded.size() && status == ChunkedDecoder::Status::NeedMore; ++i) {
    std::string_view one(&coded[i], 1);
    status = decoder.Feed(one, out);
  }
  EXPECT_EQ(status, ChunkedDecoder::Status::Done);
  EXPECT_EQ(out, kPlain);
  EXPECT_EQ(coded.substr(i), "NEXT");
}

struct FramingCase {
  const char* name;
  std::string coded;
};

class MalformedChunks : public testing::TestWithParam<FramingCase> {};

TEST_P(MalformedChunks, AreNeverDone) {
  std::string out;
  EXPECT_NE(ChunkedDecoder::DecodeAll(GetParam().coded, out), ChunkedDecoder::Status::Done);
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedChunks,
                         testing::Values(FramingCase{"SizeNotHex", "zz\r\nab\r\n0\r\n\r\n"},
                                         FramingCase{"DataLongerThanItsSize", "2\r\nabc\r\n0\r\n\r\n"},
                                         FramingCase{"TextAfterTheSize", "2 x\r\nab\r\n0\r\n\r\n"},
                                         FramingCase{"NoLastChunk", "2\r\nab\r\n"},
                                         FramingCase{"SizeOverflows", "fffffffffffffffff\r\n"}),
                         [](const testing::TestParamInfo<FramingCase>& tested) { return tested.param.name; });

TEST(Chunked, BlanksBeforeAnExtensionAndBareLineFeedsAreAccepted) {
  std::string out;
  EXPECT_EQ(ChunkedDecoder::DecodeAll("2 ; ext=1\nab\n0\n\n", out), ChunkedDecoder::Status::Done);
}

TEST(Chunked, DataPastTheOutputLimitStopsTheDecoder) {
  std::string out;
  EXPECT_EQ(ChunkedDecoder::DecodeAll(testgw::ChunkedWithExtras(kPlain, 300), out, 1000),
            ChunkedDecoder::Status::TooLarge);
  EXPECT_LE(out.capacity(), 1000u);
  out.clear();
  EXPECT_EQ(ChunkedDecoder::DecodeAll(testgw::ChunkedWithExtras(kPlain, 700), out, kPlain.size()),
            ChunkedDecoder::Status::Done);
  EXPECT_EQ(out, kPlain);
}

TEST(Chunked, TrailerBytesAreCounted) {
  ChunkedDecoder decoder;
  std::string out;
  std::string_view coded = "1\r\na\r\n0\r\nX-One: 1\r\nX-Two: 2\r\n\r\n";
  EXPECT_EQ(decoder.Feed(coded, out), ChunkedDecoder::Status::Done);
  EXPECT_EQ(decoder.TrailerBytes(), std::string_view("X-One: 1\r\nX-Two: 2\r\n\r\n").size());
}

// A bomb: a few kilobytes that inflate to many megabytes of zero bytes.
const std::string kZeros(4 * 1024 * 1024, '\0');
constexpr std::size_t kSmallLimit = 250000;  // not a doubling of the 64 KiB inflate step

struct BombCase {
  const char* name;
  std::string compressed;
  InflateStatus (*decode)(std::string_view, std::string&, std::size_t);
};

class InflateBomb : public testing::TestWithParam<BombCase> {};

TEST_P(InflateBomb, StopsAtTheLimitWithoutGrowingPastIt) {
  std::string out;
  EXPECT_EQ(GetParam().decode(GetParam().compressed, out, kSmallLimit), InflateStatus::TooLarge);
  EXPECT_LE(out.size(), kSmallLimit);
  EXPECT_LE(out.capacity(), kSmallLimit);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InflateBomb,
    testing::Values(BombCase{"Gzip", httpstest::Gzip(kZeros), gate::https::Gunzip},
                    BombCase{"GzipSecondMember", httpstest::Gzip("x") + httpstest::Gzip(kZeros),
                             gate::https::Gunzip},
                    BombCase{"Zlib", httpstest::Zlib(kZeros), gate::https::Inflate},
                    BombCase{"RawDeflate", httpstest::Compress(kZeros, httpstest::kRawDeflateBits),
                             gate::https::Inflate}),
    [](const testing::TestParamInfo<BombCase>& tested) { return tested.param.name; });

TEST(Inflate, OutputOfExactlyTheLimitIsWhole) {
  std::string out;
  EXPECT_EQ(gate::https::Gunzip(httpstest::Gzip(kPlain), out, kPlain.size()), InflateStatus::Ok);
  EXPECT_EQ(out, kPlain);
}

HttpAnswerHead Head(std::vector<std::pair<std::string, std::string>> headers) {
  HttpAnswerHead head;
  head.minorVersion = 1;
  head.status = 200;
  head.headers = std::move(headers);
  return head;
}

TEST(AnswerDecoding, TransferCodingsUndoneLastToFirstThenContentCoding) {
  // Applied by the server: content gzip, then transfer deflate, then an unknown one, then chunked.
  std::string content = httpstest::Gzip(kPlain);
  std::string body = httpstest::Zlib(content);
  auto head = Head({{"Content-Encoding", "GZIP"}, {"Transfer-Encoding", "Deflate, x-unknown"}});
  EXPECT_EQ(gate::https::DecodeAnswerBody(head, BodyPlan{BodyFraming::UntilClose, 0}, body), kPlain);

  head = Head({{"Transfer-Encoding", "chunked, gzip"}});
  EXPECT_EQ(gate::https::DecodeAnswerBody(head, BodyPlan{BodyFraming::UntilClose, 0},
                                          httpstest::Gzip(testgw::ChunkedWithExtras("framed inside", 4))),
            "framed inside");
}

struct DecodeFailure {
  const char* name;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string message;
};

class AnswerDecodingFailure : public testing::TestWithParam<DecodeFailure> {};

TEST_P(AnswerDecodingFailure, GivesItsMessage) {
  const DecodeFailure& c = GetParam();
  try {
    gate::https::DecodeAnswerBody(Head(c.headers), BodyPlan{BodyFraming::UntilClose, 0}, c.body);
    FAIL();
  } catch (const gate::ESecureBlackboxError& e) {
    EXPECT_EQ(e.Message(), c.message);
  }
}

constexpr std::size_t kDecodedLimit = 1000;
const std::string kOverLimit(kDecodedLimit + 1, 'z');
const std::string kDecodedTooLarge =
    "Decoded answer body exceeds the limit of 1000 bytes (error code is 100363)";

class DecodedPastTheLimit : public testing::TestWithParam<DecodeFailure> {};

TEST_P(DecodedPastTheLimit, IsRefusedNamingTheLimit) {
  const DecodeFailure& c = GetParam();
  try {
    gate::https::DecodeAnswerBody(Head(c.headers), BodyPlan{BodyFraming::UntilClose, 0}, c.body,
                                  kDecodedLimit);
    FAIL();
  } catch (const gate::EElHTTPSClientError& e) {
    EXPECT_EQ(e.Message(), c.message);
    EXPECT_EQ(e.ErrorCode(), 100363);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodedPastTheLimit,
    testing::Values(
        DecodeFailure{
            "GzipContent", {{"Content-Encoding", "gzip"}}, httpstest::Gzip(kZeros), kDecodedTooLarge},
        DecodeFailure{
            "DeflateContent", {{"Content-Encoding", "deflate"}}, httpstest::Zlib(kZeros), kDecodedTooLarge},
        DecodeFailure{
            "GzipTransfer", {{"Transfer-Encoding", "gzip"}}, httpstest::Gzip(kZeros), kDecodedTooLarge},
        DecodeFailure{
            "DeflateTransfer", {{"Transfer-Encoding", "deflate"}}, httpstest::Zlib(kZeros), kDecodedTooLarge},
        // Each stage is bounded, not only the last: unbounded, the transfer stage would
        // expand whole and the content stage would then refuse it as not gzip.
        DecodeFailure{"TransferStageBeforeContent",
                      {{"Transfer-Encoding", "gzip"}, {"Content-Encoding", "gzip"}},
                      httpstest::Gzip(std::string(64 * 1024, 'p')),
                      kDecodedTooLarge},
        DecodeFailure{"InnerChunked",
                      {{"Transfer-Encoding", "chunked, x-custom"}},
                      testgw::ChunkedWithExtras(kOverLimit, 100),
                      kDecodedTooLarge},
        DecodeFailure{"NoCoding", {}, kOverLimit, kDecodedTooLarge}),
    [](const testing::TestParamInfo<DecodeFailure>& tested) { return tested.param.name; });

TEST(AnswerDecoding, BodyOfExactlyTheLimitIsDelivered) {
  std::string exact(kDecodedLimit, 'e');
  auto head = Head({{"Content-Encoding", "gzip"}, {"Transfer-Encoding", "deflate"}});
  EXPECT_EQ(gate::https::DecodeAnswerBody(head, BodyPlan{BodyFraming::UntilClose, 0},
                                          httpstest::Zlib(httpstest::Gzip(exact)), kDecodedLimit),
            exact);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnswerDecodingFailure,
    testing::Values(DecodeFailure{"NotGzip",
                                  {{"Content-Encoding", "gzip"}},
                                  "<xml/>",
                                  "Invalid GZIP header. (error code is 100357)"},
                    DecodeFailure{"BrokenGzip",
                                  {{"Content-Encoding", "x-gzip"}},
                                  httpstest::Gzip(kPlain).substr(0, 30),
                                  "Cannot inflate compressed data. (error code is 100357)"},
                    DecodeFailure{"BrokenDeflate",
                                  {{"Content-Encoding", "deflate"}},
                                  "\x78\x9c garbage",
                                  "Cannot inflate compressed data. (error code is 100357)"},
                    DecodeFailure{"TransferGzip",
                                  {{"Transfer-Encoding", "gzip"}},
                                  "<xml/>",
                                  "Error while decoding response Transfer-Encoding (error code is 100362)"},
                    DecodeFailure{"TransferDeflate",
                                  {{"Transfer-Encoding", "deflate"}},
                                  "\x78\x9c garbage",
                                  "Error while decoding response Transfer-Encoding (error code is 100362)"},
                    DecodeFailure{"TransferChunkedInner",
                                  {{"Transfer-Encoding", "chunked, x-custom"}},
                                  "zz\r\n",
                                  "Error while decoding response Transfer-Encoding (error code is 100362)"}),
    [](const testing::TestParamInfo<DecodeFailure>& tested) { return tested.param.name; });

}  // namespace
