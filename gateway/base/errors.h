#pragma once
// The error family of the gateway client, on the base exception that callers catch; `EAbort` is
// the silent one.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/exception.h"
#include "gateway/base/seen_answer.h"

namespace gate {

using base::Exception;

// Stops an operation without anything being shown to the user.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// A text value that may not go into a request (a character XML cannot carry, or bytes that are not
// UTF-8); raised by either road before anything is sent. Position counts characters from 1.
class EInvalidRequestText : public Exception {
 public:
  EInvalidRequestText(const std::string& message, std::size_t position)
      : Exception(message), position_(position) {}
  std::size_t Position() const { return position_; }

 private:
  std::size_t position_;
};

// ---- typed road -------------------------------------------------------------------------------

// HTTP transport failures; StatusCode is the HTTP status, the client's error code, or 0.
class ESOAPHTTPException : public Exception {
 public:
  ESOAPHTTPException(const std::string& message, int statusCode)
      : Exception(message), statusCode_(statusCode) {}
  // An answer refused for its status; StatusCode is that status.
  ESOAPHTTPException(const std::string& message, SeenAnswer answer)
      : Exception(message), statusCode_(answer.status), answer_(std::move(answer)) {}
  int StatusCode() const { return statusCode_; }
  // The head of the answer refused for its status; none for every other failure.
  const std::optional<SeenAnswer>& Answer() const { return answer_; }

 private:
  int statusCode_;
  std::optional<SeenAnswer> answer_;
};

// A SOAP Fault, or a header entry that had to be understood.
class ERemotableException : public Exception {
 public:
  explicit ERemotableException(const std::string& message, std::string faultCode = {},
                               std::string faultActor = {}, std::string faultDetail = {})
      : Exception(message),
        faultCode_(std::move(faultCode)),
        faultActor_(std::move(faultActor)),
        faultDetail_(std::move(faultDetail)) {}
  const std::string& FaultCode() const { return faultCode_; }
  const std::string& FaultActor() const { return faultActor_; }
  const std::string& FaultDetail() const { return faultDetail_; }

 private:
  std::string faultCode_, faultActor_, faultDetail_;
};

// An answer that is XML but not a SOAP envelope.
class ESOAPDomConvertError : public Exception {
  using Exception::Exception;
};

// A text that is not well-formed XML (typed road answers and the UPO document).
class EDOMParseError : public Exception {
  using Exception::Exception;
};

// A value that does not fit its property (an integer element holding something else).
class EConvertError : public Exception {
  using Exception::Exception;
};

// A document that does not have the shape a reader needs.
class EXMLDocError : public Exception {
  using Exception::Exception;
};

// ---- generic road -----------------------------------------------------------------------------

class EElXMLSOAPError : public Exception {
  using Exception::Exception;
};

class EXMLDOMSyntax : public Exception {
  using Exception::Exception;
};

// HTTPS client failures: the message is the text followed by " (error code is N)".
class ESecureBlackboxError : public Exception {
 public:
  ESecureBlackboxError(const std::string& text, int errorCode)
      : Exception(text + " (error code is " + std::to_string(errorCode) + ")"), errorCode_(errorCode) {}
  int ErrorCode() const { return errorCode_; }

 private:
  int errorCode_;
};

#define GATE_SBB_ERROR(Name)                          \
  class Name : public ESecureBlackboxError {          \
   public:                                            \
    using ESecureBlackboxError::ESecureBlackboxError; \
  };
GATE_SBB_ERROR(EElHTTPSClientError)
GATE_SBB_ERROR(EElHTTPSConnectionShutdownError)
GATE_SBB_ERROR(EElSSLClientConnectionLostError)
GATE_SBB_ERROR(EElSocketError)
GATE_SBB_ERROR(EElHTTPSCompressionError)
#undef GATE_SBB_ERROR

}  // namespace gate
