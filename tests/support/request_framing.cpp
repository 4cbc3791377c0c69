/*
 * Decides from the bytes received so far whether they hold a whole HTTP request and where it ends.
 * FrameRequest() finds the end of the headers, reads the fields that matter for the body, then
 * measures it by its length or lets ChunkedEnd() walk the chunks. It keeps nothing between calls,
 * so it can be run again on a longer buffer.
 */
#include "tests/support/request_framing.h"

#include <charconv>
#include <string>

#include "foundation/ascii.h"

namespace testgw {
namespace {

constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = 256 * 1024 * 1024;
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kLineEnd = "\r\n";

using base::ascii::Lower;
using base::ascii::TrimBlanks;

RequestFraming Malformed() { return {RequestFraming::State::Malformed, 0, false, false}; }

// Returns the end of the chunked body starting at `pos`, 0 while incomplete, npos when malformed.
std::size_t ChunkedEnd(std::string_view data, std::size_t pos) {
  constexpr int kHex = 16;
  while (pos < data.size()) {  // each round consumes one chunk
    const std::size_t lineEnd = data.find(kLineEnd, pos);
    // A size line that has not ended is merely incomplete, until it grows past the header limit.
    if (lineEnd == std::string_view::npos)
      return data.size() - pos > kMaxHeaderBytes ? std::string_view::npos : 0;
    std::string_view sizeText = TrimBlanks(data.substr(pos, lineEnd - pos));
    // Chunk extensions are dropped: "1a;x=1" leaves "1a", which is 26.
    sizeText = sizeText.substr(0, sizeText.find(';'));
    std::size_t size = 0;
    const auto [end, error] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size, kHex);
    // The whole text must be hex digits. The cap also keeps the sums with `size` below from
    // overflowing.
    if (error != std::errc() || end != sizeText.data() + sizeText.size() || size > kMaxBodyBytes) {
      return std::string_view::npos;
    }
    pos = lineEnd + kLineEnd.size();
    // The zero chunk ends the body. For "5\r\nhello\r\n0\r\n\r\n" read from 0, the first round
    // moves pos to 10, the second to 13, and the line end there gives 15.
    if (size == 0) {
      if (data.substr(pos, kLineEnd.size()) == kLineEnd) return pos + kLineEnd.size();
      if (data.size() - pos < kLineEnd.size()) return 0;
      const std::size_t trailersEnd = data.find(kHeaderEnd, pos);
      return trailersEnd == std::string_view::npos ? 0 : trailersEnd + kHeaderEnd.size();
    }
    if (data.size() - pos < size + kLineEnd.size()) return 0;
    if (data.substr(pos + size, kLineEnd.size()) != kLineEnd) return std::string_view::npos;
    pos += size + kLineEnd.size();
  }
  return 0;
}

}  // namespace

RequestFraming FrameRequest(std::string_view received) {
  RequestFraming framing;
  const std::size_t headerEnd = received.find(kHeaderEnd);
  if (headerEnd == std::string_view::npos) {
    if (received.size() > kMaxHeaderBytes) return Malformed();
    return framing;
  }
  if (headerEnd > kMaxHeaderBytes) return Malformed();
  // Set before the body is looked at, so an incomplete result already tells that the headers are
  // in.
  framing.headersDone = true;
  const std::size_t bodyStart = headerEnd + kHeaderEnd.size();

  std::size_t contentLength = 0;
  bool chunked = false;
  std::string_view headers = received.substr(0, headerEnd);
  std::size_t pos = headers.find(kLineEnd);  // skip the request line
  // The last header line has no line end within `headers`, so next is npos and the loop stops
  // after it.
  while (pos != std::string_view::npos) {    // one header line per round
    pos += kLineEnd.size();
    const std::size_t next = headers.find(kLineEnd, pos);
    const std::string_view line = headers.substr(pos, next == std::string_view::npos ? next : next - pos);
    pos = next;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = Lower(TrimBlanks(line.substr(0, colon)));
    const std::string_view value = TrimBlanks(line.substr(colon + 1));
    if (name == "content-length") {
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), contentLength);
      if (error != std::errc() || end != value.data() + value.size() || contentLength > kMaxBodyBytes) {
        return Malformed();
      }
    } else if (name == "transfer-encoding") {
      chunked = Lower(value).find("chunked") != std::string::npos;
    } else if (name == "expect") {
      framing.expectsContinue = Lower(value) == "100-continue";
    }
  }

  std::size_t end = bodyStart + contentLength;
  // Chunked framing takes precedence over a Content-Length.
  if (chunked) {
    end = ChunkedEnd(received, bodyStart);
    if (end == std::string_view::npos) return Malformed();
    if (end == 0) return framing;
  } else if (received.size() < end) {
    return framing;
  }
  framing.state = RequestFraming::State::Complete;
  // Bytes beyond `end` do not count, so the start of a following request in the same buffer is
  // left out.
  framing.length = end;
  return framing;
}

}  // namespace testgw
