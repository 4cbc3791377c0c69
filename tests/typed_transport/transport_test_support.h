#pragma once
// Shared pieces of the transport tests: transport options trusting the test PKI, answers, and
// catching the transport's error.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "gateway/base/errors.h"
#include "gateway/typed_transport/transport_options.h"

namespace transport_test {

inline constexpr const char* kAction = "urn:requestUPO";
inline constexpr const char* kSoapContentType = "text/xml; charset=utf-8";
inline constexpr std::chrono::milliseconds kTestConnectTimeout{3000};
inline constexpr std::chrono::milliseconds kTestReceiveTimeout{3000};

// The test root as the only trusted anchor, and limits short enough for tests.
gate::TransportOptions TestOptions();

// A SOAP-ish answer the transport must hand back unchanged.
std::string XmlAnswer(int status, const std::string& reason, const std::string& body,
                      const std::string& contentType = kSoapContentType);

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
