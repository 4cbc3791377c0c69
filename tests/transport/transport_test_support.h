#pragma once
// Shared pieces of the transport tests: reading a recorded request apart, transport options
// trusting the test PKI, and catching the transport's error.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gateway/base/errors.h"
#include "gateway/transport/transport_options.h"

namespace transport_test {

inline constexpr const char* kAction = "urn:requestUPO";
inline constexpr const char* kSoapContentType = "text/xml; charset=utf-8";
inline constexpr std::chrono::milliseconds kTestConnectTimeout{3000};
inline constexpr std::chrono::milliseconds kTestReceiveTimeout{3000};

struct ParsedRequest {
  std::string requestLine;
  std::vector<std::pair<std::string, std::string>> headers;  // in order, values without blanks
  std::string body;

  std::vector<std::string> HeaderNames() const;
  std::optional<std::string> Header(const std::string& name) const;  // any letter case
};

// Splits raw request bytes (as the test gateway records them) at the first empty line.
ParsedRequest ParseRequest(const std::string& raw);

// The test root as the only trusted anchor, and limits short enough for tests.
gate::TransportOptions TestOptions();

// A SOAP-ish answer the transport must hand back unchanged.
std::string XmlAnswer(int status, const std::string& reason, const std::string& body,
                      const std::string& contentType = kSoapContentType);

// `pieces` as a chunked body, one chunk each, with the closing chunk.
std::string Chunked(const std::vector<std::string>& pieces);

// `text` with every `what` replaced by `with`.
std::string Replace(std::string text, const std::string& what, const std::string& with);

// Runs `call`, which must raise ESOAPHTTPException, and returns that error.
template <typename Call>
gate::ESOAPHTTPException ExpectHttpError(Call&& call) {
  try {
    call();
  } catch (const gate::ESOAPHTTPException& error) {
    return error;
  }
  ADD_FAILURE() << "no ESOAPHTTPException was raised";
  return gate::ESOAPHTTPException("", -1);
}

// Keeps the system's proxy settings from routing loopback test traffic elsewhere.
void KeepLoopbackDirect();

}  // namespace transport_test
