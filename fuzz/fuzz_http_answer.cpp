// The soap road's HTTP answer reader: raw answer bytes, handed out in pieces of varying size as a
// connection would, to status, headers, body framing and decoded body. Up to a few answers are
// read off one connection, as a kept connection serves one request after another. The limits are
// small, so that inputs of a few kilobytes reach them and the code that stops at them.

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/exception.h"
#include "fuzz/fuzz_support.h"
#include "gateway/soap_https/answer_decoding.h"
#include "gateway/soap_https/answer_limits.h"
#include "gateway/soap_https/byte_source.h"
#include "gateway/soap_https/http_answer.h"
#include "gateway/soap_https/http_answer_reader.h"

namespace {

using gate::https::BodyFraming;

// Pieces of 1 to kPieceSizes bytes; the sizes follow from the input's length, so that the fuzzer
// moves the piece borders by growing or shrinking the input, and every seed is a plain answer.
constexpr std::size_t kPieceSizes = 97;
constexpr std::size_t kPieceStep = 31;
constexpr int kAnswersPerConnection = 3;
constexpr int kSwitchingProtocols = 101;
constexpr gate::https::AnswerLimits kLimits{
    .maxHeadBytes = 2048, .maxBodyBytes = 16384, .maxDecodedBytes = 65536};

class PiecewiseSource : public gate::https::ByteSource {
 public:
  explicit PiecewiseSource(std::string_view bytes) : bytes_(bytes) {}

  std::size_t ReadSome(char* buffer, std::size_t size) override {
    std::size_t piece = 1 + (bytes_.size() + reads_ * kPieceStep) % kPieceSizes;
    ++reads_;
    std::size_t n = std::min({size, piece, bytes_.size() - offset_});
    std::memcpy(buffer, bytes_.data() + offset_, n);
    offset_ += n;
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t offset_ = 0;
  std::size_t reads_ = 0;
};

// One exchange's reading, as the HTTPS client does it; whether the connection may serve another.
bool ReadOneAnswer(PiecewiseSource& source) {
  gate::https::HttpAnswerReader reader(source, kLimits);
  gate::https::HttpAnswerHead head = reader.ReadHead();
  gate::https::BodyPlan plan = gate::https::PlanBody(head);
  std::string body = reader.ReadBody(plan);
  volatile bool redirection = head.IsRedirection();
  static_cast<void>(redirection);
  static_cast<void>(head.Header("Location"));
  // A redirection's body is never delivered by the client; it is decoded here all the same.
  std::string decoded = gate::https::DecodeAnswerBody(head, plan, std::move(body), kLimits.maxDecodedBytes);
  volatile std::size_t length = decoded.size();
  static_cast<void>(length);
  return head.AllowsKeepAlive() && plan.framing != BodyFraming::UntilClose &&
         head.status != kSwitchingProtocols && !reader.HasSurplus();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PiecewiseSource source(fuzz::AsText(data, size));
  try {
    for (int answer = 0; answer < kAnswersPerConnection; ++answer) {
      if (!ReadOneAnswer(source)) break;
    }
  } catch (const base::Exception&) {
    // Refused or cut short: the expected outcome for a broken answer.
  }
  return 0;
}
