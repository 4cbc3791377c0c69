#include <gtest/gtest.h>

#include <string>

#include "gateway/base/errors.h"
#include "gateway/https/answer_decoding.h"
#include "gateway/https/chunked_decoder.h"
#include "gateway/https/inflate.h"
#include "tests/https/compress_for_tests.h"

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
  std::string coded = httpstest::Chunk(kPlain, 777) + "NEXT";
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

TEST(Chunked, MalformedFraming) {
  std::string out;
  for (const char* coded : {"zz\r\nab\r\n0\r\n\r\n", "2\r\nabc\r\n0\r\n\r\n", "2 x\r\nab\r\n0\r\n\r\n",
                            "2\r\nab\r\n", "fffffffffffffffff\r\n"}) {
    EXPECT_FALSE(ChunkedDecoder::DecodeAll(coded, out)) << coded;
  }
  EXPECT_TRUE(ChunkedDecoder::DecodeAll("2 ; ext=1\nab\n0\n\n", out));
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
                                          httpstest::Gzip(httpstest::Chunk("framed inside", 4))),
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
