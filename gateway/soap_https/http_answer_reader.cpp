#include "gateway/soap_https/http_answer_reader.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "foundation/ascii.h"
#include "gateway/base/errors.h"
#include "gateway/soap_https/chunked_decoder.h"
#include "gateway/soap_https/https_errors.h"

namespace gate::https {

namespace {

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::string_view kStatusPrefix = "HTTP/1.";
constexpr std::size_t kStatusPrefixLength = 9;  // "HTTP/1.x "
constexpr std::size_t kMaxStatusDigits = 3;

[[noreturn]] void InvalidResponse() {
  throw EElHTTPSClientError(std::string(kTextInvalidResponse), kCodeInvalidResponse);
}

[[noreturn]] void BrokenChunks() {
  throw EElHTTPSClientError(std::string(kTextTransferEncoding), kCodeTransferEncoding);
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

}  // namespace

bool HttpAnswerReader::Fill() {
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
      // A head past the limit is not HTTP from a sane server.
      if (headBytes_ > limits_.maxHeadBytes) InvalidResponse();
      line.assign(pending.substr(0, lf));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      position_ += lf + 1;
      return true;
    }
    if (headBytes_ + pending.size() > limits_.maxHeadBytes) InvalidResponse();
    if (!Fill()) return false;
  }
}

HttpAnswerHead HttpAnswerReader::ReadHead() {
  // Interim answers share the final answer's head limit, or a stream of them would never end.
  headBytes_ = 0;
  while (true) {
    std::string line;
    if (!ReadLine(line, true)) {
      throw EElHTTPSConnectionShutdownError(std::string(kTextConnectionLost), kCodeClosedWithoutError);
    }
    HttpAnswerHead head;
    head.minorVersion = line[7] - '0';
    std::size_t digits = kStatusPrefixLength;
    while (digits < line.size() && base::ascii::IsDigit(line[digits])) ++digits;
    std::size_t count = digits - kStatusPrefixLength;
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
        head.headers.back().second.append(" ").append(base::ascii::TrimBlanks(line));
        continue;
      }
      std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      head.headers.emplace_back(
          std::string(base::ascii::TrimBlanks(std::string_view(line).substr(0, colon))),
          std::string(base::ascii::TrimBlanks(std::string_view(line).substr(colon + 1))));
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
      ReadLengthBody(plan.length, body);
      break;
    case BodyFraming::Chunked:
      ReadChunkedBody(body);
      break;
    case BodyFraming::UntilClose:
      ReadBodyUntilClose(body);
      break;
  }
  Compact();
  return body;
}

void HttpAnswerReader::ReadLengthBody(std::uint64_t length, std::string& body) {
  // Refused before any byte is read: the announced size alone is past the limit.
  if (length > limits_.maxBodyBytes) ThrowBodyTooLarge(limits_.maxBodyBytes);
  const auto size = static_cast<std::size_t>(length);
  // Sized once, from the announced length the limit has just bounded: a UPO of many megabytes is
  // not copied from each doubling to the next. Reserving touches no page; only bytes received do.
  body.reserve(size);
  while (body.size() < size) {
    if (position_ == buffer_.size() && !Fill()) ClosedInsideAnswer();
    std::size_t take = std::min(size - body.size(), buffer_.size() - position_);
    body.append(buffer_, position_, take);
    position_ += take;
  }
}

void HttpAnswerReader::ReadChunkedBody(std::string& body) {
  ChunkedDecoder decoder;
  std::size_t received = 0;  // framing and trailers included
  while (true) {
    std::string_view pending = std::string_view(buffer_).substr(position_);
    // The decoder never sees a byte past the body limit.
    std::string_view allowed = pending.substr(0, limits_.maxBodyBytes - received);
    std::size_t before = allowed.size();
    auto status = decoder.Feed(allowed, body, limits_.maxBodyBytes);
    std::size_t taken = before - allowed.size();
    position_ += taken;
    received += taken;
    if (headBytes_ + decoder.TrailerBytes() > limits_.maxHeadBytes) InvalidResponse();
    if (status == ChunkedDecoder::Status::Done) break;
    if (status == ChunkedDecoder::Status::Malformed) BrokenChunks();
    // The decoder takes all it is given unless it is done: bytes left over were held back by the limit.
    if (status == ChunkedDecoder::Status::TooLarge || position_ < buffer_.size()) {
      ThrowBodyTooLarge(limits_.maxBodyBytes);
    }
    if (!Fill()) ClosedInsideAnswer();
  }
}

void HttpAnswerReader::ReadBodyUntilClose(std::string& body) {
  do {
    std::size_t take = buffer_.size() - position_;
    if (take > limits_.maxBodyBytes - body.size()) ThrowBodyTooLarge(limits_.maxBodyBytes);
    ReserveWithin(body, take, limits_.maxBodyBytes);
    body.append(buffer_, position_, take);
    position_ = buffer_.size();
  } while (Fill());
}

}  // namespace gate::https
