/*
 * Turns a chunked body into its plain data with a state machine that accepts input cut at any
 * point. The size, line-end and trailer states work on whole lines gathered in `line_`, while the
 * data state copies bytes straight to the output until `remaining_` reaches zero. All progress
 * lives in the object between calls, and it does not go back to the start after the last chunk, so
 * each body needs a fresh decoder.
 */
#include "gateway/soap_https/chunked_decoder.h"

#include <algorithm>

#include "foundation/ascii.h"
#include "gateway/soap_https/answer_limits.h"

namespace gate::https {

namespace {

// No chunk line or trailer line of a sane answer comes near this.
constexpr std::size_t kMaxChunkLine = 64 * 1024;
// Tested after every digit, so `size * 16` is computed from at most 2^48 and stays far below the
// 64-bit range.
constexpr std::uint64_t kMaxChunkSize = std::uint64_t{1} << 48;

std::uint64_t HexValue(char digit) {
  if (base::ascii::IsDigit(digit)) return static_cast<std::uint64_t>(digit - '0');
  return static_cast<std::uint64_t>(base::ascii::ToLower(digit) - 'a' + 10);
}

}  // namespace

// A line split over two calls is joined here: "1" and then "a\r\n" give "1a\r\n". The LF stays on
// the line for Feed to drop.
bool ChunkedDecoder::TakeLine(std::string_view& input) {
  std::size_t lf = input.find('\n');
  std::size_t take = lf == std::string_view::npos ? input.size() : lf + 1;
  line_.append(input.substr(0, take));
  input.remove_prefix(take);
  return lf != std::string_view::npos;
}

ChunkedDecoder::Status ChunkedDecoder::Feed(std::string_view& input, std::string& out, std::size_t outLimit) {
  while (!input.empty()) {
    switch (state_) {
      case State::Size:
      case State::DataEnd:
      case State::Trailer: {
        std::size_t before = input.size();
        bool whole = TakeLine(input);
        if (state_ == State::Trailer) trailerBytes_ += before - input.size();
        if (!whole) {
          return line_.size() > kMaxChunkLine ? Status::Malformed : Status::NeedMore;
        }
        line_.pop_back();
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        std::string line = std::move(line_);
        // A moved-from string has an unspecified value, so it is emptied before the next line is
        // gathered.
        line_.clear();
        if (state_ == State::DataEnd) {
          // Only a line break may follow the chunk's data; anything else means the announced size
          // did not match.
          if (!line.empty()) return Status::Malformed;
          state_ = State::Size;
        } else if (state_ == State::Trailer) {
          if (line.empty()) return Status::Done;
        } else {
          std::size_t digits = 0;
          std::uint64_t size = 0;
          // "1a;x=1" gives 1 * 16 + 10 = 26, and the extension after the semicolon is ignored.
          while (digits < line.size() && base::ascii::IsHexDigit(line[digits])) {
            size = size * 16 + HexValue(line[digits]);
            if (size > kMaxChunkSize) return Status::Malformed;
            ++digits;
          }
          const std::string_view rest = base::ascii::TrimBlanks(std::string_view(line).substr(digits));
          if (digits == 0 || (!rest.empty() && rest.front() != ';')) return Status::Malformed;
          remaining_ = size;
          state_ = size == 0 ? State::Trailer : State::Data;
        }
        break;
      }
      case State::Data: {
        std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, input.size()));
        // The inner min keeps the subtraction from wrapping when `out` already exceeds the limit.
        // With a limit of 10 and 8 bytes held, a piece of 3 is refused whole.
        if (take > outLimit - std::min(out.size(), outLimit)) return Status::TooLarge;
        ReserveWithin(out, take, outLimit);
        out.append(input.substr(0, take));
        input.remove_prefix(take);
        remaining_ -= take;
        if (remaining_ == 0) state_ = State::DataEnd;
        break;
      }
    }
  }
  return Status::NeedMore;
}

ChunkedDecoder::Status ChunkedDecoder::DecodeAll(std::string_view coded, std::string& out,
                                                 std::size_t outLimit) {
  ChunkedDecoder decoder;
  return decoder.Feed(coded, out, outLimit);
}

}  // namespace gate::https
