#pragma once
// The HTTPS client of the generic road (`ElHTTPSClient1`): HTTP/1.0 POSTs with exact header
// bytes over its own TLS connection, kept open between requests when the server allows it.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gateway/base/seen_answer.h"
#include "gateway/base/stop_request.h"
#include "gateway/soap_https/answer_limits.h"

// OpenSSL's certificate, named as OpenSSL names it; declared here so that including this header
// (as the window's and the console tool's headers do) does not pull OpenSSL in.
typedef struct x509_st X509;

namespace gate {

class TElWinCertStorage;

struct TElHTTPRequestParams {
  std::string ContentType;
  std::string UserAgent = "SecureBlackbox";
  // "Name: value" lines; each replaces a built-in header of the same name (any letter case)
  // in place, or is added after them.
  std::vector<std::string> CustomHeaders;
};

// One Post as a whole: from connecting to the last byte of the final answer, redirections included.
inline constexpr std::chrono::milliseconds kRequestTimeLimit = std::chrono::minutes(10);

struct HTTPSClientLimits {
  // Connecting (TCP, and the TLS handshake as a whole), each write, and each silence while
  // the answer is awaited.
  std::chrono::milliseconds socketTimeout{60000};
  int maxRedirections = 10;
  std::size_t sendBufferSize = 4194304;
  // Past it the Post fails with the silence time-out's error, however busy the server keeps it.
  std::chrono::milliseconds requestTimeLimit = kRequestTimeLimit;
  // An answer body as received (framing included) and once decoded.
  std::size_t maxAnswerBodyBytes = https::kMaxAnswerBodyBytes;
  std::size_t maxDecodedBodyBytes = https::kMaxDecodedBodyBytes;
};

class TElHTTPSClient {
 public:
  // Called for each certificate of the server's chain, root first, server's own last. `validate`
  // is false on entry; the handler sets it to accept the certificate.
  using CertificateValidateHandler =
      std::function<void(TElHTTPSClient& sender, X509* certificate, bool& validate)>;

  explicit TElHTTPSClient(HTTPSClientLimits limits = {});
  ~TElHTTPSClient();  // closes an open connection
  TElHTTPSClient(const TElHTTPSClient&) = delete;
  TElHTTPSClient& operator=(const TElHTTPSClient&) = delete;

  TElHTTPRequestParams& RequestParameters();
  // Receives the decoded body of the final answer of each Post; none when null.
  void SetOutputStream(std::string* stream);
  std::string* OutputStream() const;
  void SetCertStorage(TElWinCertStorage* storage);
  TElWinCertStorage* CertStorage() const;
  void SetOnCertificateValidate(CertificateValidateHandler handler);
  // Ends a Post under way with EAbort once it says yes: asked whenever the client waits, at
  // least every https::kStopCheckInterval.
  void SetStopRequest(StopRequest request);

  // Sends `content` as the body of a POST to `url`; returns the final status code.
  // Raises an ESecureBlackboxError descendant on any failure. A URL that ParseUrl refuses (user
  // information, a control character, another scheme) fails before any connection is made.
  int Post(const std::string& url, const std::string& content);

  // The head of the final answer to the last Post (after redirections), as far as one came;
  // a status of 0 when none came or when it was forgotten since.
  const SeenAnswer& LastAnswer() const;
  void ForgetLastAnswer();

  // The host name of the request under way (for the certificate handler's host check).
  const std::string& CurrentHost() const;
  // While the certificate handler runs: the server's chain, root end first and the server's own
  // certificate last, and the position of the certificate being asked about. Empty otherwise.
  const std::vector<X509*>& CertificateChain() const;
  std::size_t CertificateChainIndex() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gate
