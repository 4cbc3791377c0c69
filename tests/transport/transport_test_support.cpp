/*
 * Helpers for the transport tests: they take apart the raw requests the gateway recorded, build
 * raw answers for it to send, and supply client options that trust the test root. Parsing is
 * deliberately plain and keeps header order, repeated names and spelling, so tests can check what
 * was really sent.
 */
#include "tests/transport/transport_test_support.h"

#include <cstdio>
#include <cstdlib>

#include "gateway/transport/answer_headers.h"
#include "tests/support/test_gateway.h"

namespace transport_test {

std::vector<std::string> ParsedRequest::HeaderNames() const {
  std::vector<std::string> names;
  for (const auto& [name, value] : headers) names.push_back(name);
  return names;
}

// Ignores case and returns the first match; a header sent with an empty value gives an empty
// string, not nullopt.
std::optional<std::string> ParsedRequest::Header(const std::string& name) const {
  for (const auto& [headerName, value] : headers) {
    if (gate::EqualsIgnoreCase(headerName, name)) return value;
  }
  return std::nullopt;
}

ParsedRequest ParseRequest(const std::string& raw) {
  ParsedRequest parsed;
  const std::size_t headEnd = raw.find("\r\n\r\n");
  if (headEnd == std::string::npos) {
    ADD_FAILURE() << "request without end of headers";
    return parsed;
  }
  parsed.body = raw.substr(headEnd + 4);
  std::size_t start = 0;
  bool first = true;
  while (start < headEnd) {
    std::size_t end = raw.find("\r\n", start);
    // The last header line ends where the blank line's CRLF pair begins, so `end` equals headEnd
    // there and the next `start` ends the loop.
    if (end == std::string::npos || end > headEnd) end = headEnd;
    std::string line = raw.substr(start, end - start);
    start = end + 2;
    if (first) {
      parsed.requestLine = line;
      first = false;
      continue;
    }
    const std::size_t colon = line.find(':');
    // A line without a colon is kept whole as the name, with an empty value.
    std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    parsed.headers.emplace_back(line.substr(0, colon), value);
  }
  return parsed;
}

gate::TransportOptions TestOptions() {
  gate::TransportOptions options;
  options.caFile = testgw::TestPki::Get().rootCaFile;
  options.connectTimeout = kTestConnectTimeout;
  options.receiveTimeout = kTestReceiveTimeout;
  return options;
}

std::string XmlAnswer(int status, const std::string& reason, const std::string& body,
                      const std::string& contentType) {
  return testgw::HttpAnswer(status, reason, {"Content-Type: " + contentType}, body);
}

std::string Chunked(const std::vector<std::string>& pieces) {
  std::string body;
  for (const auto& piece : pieces) {
    char size[16];
    // Chunk sizes are hexadecimal: a piece of 26 bytes is announced as "1a". Pieces must not be
    // empty, since size 0 marks the end of the body.
    std::snprintf(size, sizeof size, "%zx", piece.size());
    body += std::string(size) + "\r\n" + piece + "\r\n";
  }
  return body + "0\r\n\r\n";
}

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  // The search resumes behind the inserted text, so replacing "a" with "aa" ends.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

void KeepLoopbackDirect() {
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

}  // namespace transport_test
