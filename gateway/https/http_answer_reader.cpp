/*
 * Splits the byte stream of one connection into answers. ReadHead and ReadBody both consume
 * buffer_ from position_ on and call Fill when it runs out, so bytes read beyond a head are still
 * there for its body. For each answer ReadHead comes first, then ReadBody with the plan for that
 * answer; whatever follows the body stays buffered.
 */
#include "gateway/https/http_answer_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "gateway/base/errors.h"
#include "gateway/https/chunked_decoder.h"
#include "gateway/https/https_errors.h"

namespace gate::https {

namespace {

constexpr std::size_t kReadChunk = 16 * 1024;
// Status line and headers of one answer together; a server past this is not speaking HTTP.
constexpr std::size_t kMaxHeadBytes = 256 * 1024;
constexpr std::string_view kStatusPrefix = "HTTP/1.";
constexpr std::size_t kStatusPrefixLength = 9;  // "HTTP/1.x "
constexpr std::size_t kMaxStatusDigits = 3;

[[noreturn]] void InvalidResponse() {
  throw EElHTTPSClientError(std::string(kTextInvalidResponse), kCodeInvalidResponse);
}

[[noreturn]] void ClosedInsideAnswer() {
  throw EElSSLClientConnectionLostError(std::string(kTextConnectionLost), kCodeClosedWithoutError);
}

// Whether `start` can still become "HTTP/1.0 " or "HTTP/1.1 ".
bool StatusPrefixPossible(std::string_view start) {
  std::size_t n = std::min(start.size(), kStatusPrefixLength);
  for (std::size_t i = 0; i < n; ++i) {
    char c = start[i];
    bool ok = i < kStatusPrefix.size() ? c == kStatusPrefix[i] : i == 7 ? (c == '0' || c == '1') : c == ' ';
    if (!ok) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool HttpAnswerReader::Fill() {
  // Dropping the consumed bytes first keeps the buffer from growing with the whole answer. It also
  // moves the contents, so views into buffer_ must be taken anew after Fill.
  Compact();
  std::array<char, kReadChunk> chunk;
  std::size_t got = source_.ReadSome(chunk.data(), chunk.size());
  buffer_.append(chunk.data(), got);
  return got > 0;
}

void HttpAnswerReader::Compact() {
  if (position_ > 0) {
    buffer_.erase(0, position_);
    position_ = 0;
  }
}

bool HttpAnswerReader::ReadLine(std::string& line, bool statusLine) {
  while (true) {
    std::string_view pending = std::string_view(buffer_).substr(position_);
    if (statusLine && !StatusPrefixPossible(pending)) InvalidResponse();
    std::size_t lf = pending.find('\n');
    if (lf != std::string_view::npos) {
      headBytes_ += lf + 1;
      if (headBytes_ > kMaxHeadBytes) InvalidResponse();
      line.assign(pending.substr(0, lf));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      position_ += lf + 1;
      return true;
    }
    // Bounds a line whose end has not arrived; otherwise a peer that sends no LF could grow the
    // buffer without limit.
    if (headBytes_ + pending.size() > kMaxHeadBytes) InvalidResponse();
    if (!Fill()) return false;
  }
}

HttpAnswerHead HttpAnswerReader::ReadHead() {
  while (true) {
    // Restarted for each head, so interim answers do not use up the allowance of the final one.
    headBytes_ = 0;
    std::string line;
    if (!ReadLine(line, true)) {
      // Also raised when the peer closes partway through the status line or after an interim
      // answer; a close among the headers raises the connection lost error instead.
      throw EElHTTPSConnectionShutdownError(std::string(kTextConnectionLost), kCodeClosedWithoutError);
    }
    HttpAnswerHead head;
    // ReadLine has matched all nine prefix characters, so index 7 exists and holds 0 or 1.
    head.minorVersion = line[7] - '0';
    std::size_t digits = kStatusPrefixLength;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    std::size_t count = digits - kStatusPrefixLength;
    // For "HTTP/1.1 200 OK" the digits end at index 12, giving count 3 and the reason "OK".
    // "HTTP/1.1 200" passes with an empty reason; "2000" and "20x" do not.
    if (count == 0 || count > kMaxStatusDigits || (digits < line.size() && line[digits] != ' ')) {
      InvalidResponse();
    }
    head.status = std::stoi(line.substr(kStatusPrefixLength, count));
    if (digits < line.size()) head.reason = line.substr(digits + 1);

    while (true) {
      if (!ReadLine(line, false)) ClosedInsideAnswer();
      if (line.empty()) break;
      if ((line[0] == ' ' || line[0] == '\t') && !head.headers.empty()) {
        // A folded line continues the value above it.
        head.headers.back().second.append(" ").append(Trim(line));
        continue;
      }
      std::size_t colon = line.find(':');
      // A line without a colon is skipped and does not fail the answer.
      if (colon == std::string::npos) continue;
      head.headers.emplace_back(std::string(Trim(std::string_view(line).substr(0, colon))),
                                std::string(Trim(std::string_view(line).substr(colon + 1))));
    }
    if (!head.IsInterim()) return head;
  }
}

std::string HttpAnswerReader::ReadBody(const BodyPlan& plan) {
  std::string body;
  switch (plan.framing) {
    case BodyFraming::None:
      break;
    case BodyFraming::Length:
      while (body.size() < plan.length) {
        if (position_ == buffer_.size() && !Fill()) ClosedInsideAnswer();
        // Capped by what the body still lacks: with 10 bytes missing and 50 buffered, 10 are taken
        // and 40 remain for the next answer.
        std::size_t take = static_cast<std::size_t>(
            std::min<std::uint64_t>(plan.length - body.size(), buffer_.size() - position_));
        body.append(buffer_, position_, take);
        position_ += take;
      }
      break;
    case BodyFraming::Chunked: {
      ChunkedDecoder decoder;
      while (true) {
        std::string_view pending = std::string_view(buffer_).substr(position_);
        std::size_t before = pending.size();
        auto status = decoder.Feed(pending, body);
        // Feed shortens pending from the front, so the difference in size is what it consumed.
        // This must be recorded before Fill shifts the buffer.
        position_ += before - pending.size();
        if (status == ChunkedDecoder::Status::Done) break;
        if (status == ChunkedDecoder::Status::Malformed) {
          throw EElHTTPSClientError(std::string(kTextTransferEncoding), kCodeTransferEncoding);
        }
        if (!Fill()) ClosedInsideAnswer();
      }
      break;
    }
    case BodyFraming::UntilClose:
      // The body is taken before the first read, since its beginning may have arrived together
      // with the head.
      do {
        body.append(buffer_, position_);
        position_ = buffer_.size();
      } while (Fill());
      break;
  }
  Compact();
  return body;
}

}  // namespace gate::https
