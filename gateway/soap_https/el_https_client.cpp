/*
 * Sends a POST, follows redirections and hands the decoded final body to the caller's string. Post
 * wraps Run, which calls Exchange once per hop; Exchange reuses or opens the single kept
 * connection, writes the request, reads the answer and decides whether the connection may stay.
 * During a TLS handshake OpenSSL calls back into Impl, which puts each certificate to the caller's
 * handler. The public class only forwards to Impl, whose settings persist from one Post to the
 * next.
 */
#include "gateway/soap_https/el_https_client.h"

#include <openssl/ssl.h>

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "foundation/openssl_ptr.h"
#include "gateway/base/errors.h"
#include "gateway/base/http_status.h"
#include "gateway/soap_https/answer_decoding.h"
#include "gateway/soap_https/http_answer_reader.h"
#include "gateway/soap_https/https_connection.h"
#include "gateway/soap_https/https_url.h"
#include "gateway/soap_https/request_head.h"
#include "gateway/soap_https/server_chain.h"

namespace gate {

using https::BodyFraming;
using https::BodyPlan;
using https::HttpAnswerHead;
using https::HttpsConnection;
using https::HttpsUrl;
using Clock = HttpsConnection::Clock;

namespace {

constexpr std::string_view kMethodPost = "POST";
constexpr std::string_view kMethodGet = "GET";
constexpr std::string_view kContentTypeHeader = "Content-Type";
constexpr std::string_view kRetryAfterHeader = "Retry-After";

}  // namespace

class TElHTTPSClient::Impl {
 public:
  Impl(TElHTTPSClient& owner, HTTPSClientLimits limits) : owner_(owner), limits_(limits) {
    tls_.reset(SSL_CTX_new(TLS_client_method()));
    if (!tls_) throw std::bad_alloc();
    // TLS 1.0 and 1.1 are not offered any more; every connection makes a full handshake.
    SSL_CTX_set_min_proto_version(tls_.get(), TLS1_2_VERSION);
    SSL_CTX_set_session_cache_mode(tls_.get(), SSL_SESS_CACHE_OFF);
    // A read-to-close body ends at the peer's close whether or not a close_notify came first.
    SSL_CTX_set_options(tls_.get(), SSL_OP_NO_TICKET | SSL_OP_IGNORE_UNEXPECTED_EOF);
    // The callback set below replaces OpenSSL's own chain verification entirely, so acceptance
    // rests on the handler alone. SSL_VERIFY_PEER is what makes a refusal end the handshake.
    SSL_CTX_set_verify(tls_.get(), SSL_VERIFY_PEER, nullptr);
    // OpenSSL keeps this raw pointer, so the Impl must stay at the address where it was built.
    SSL_CTX_set_cert_verify_callback(tls_.get(), &Impl::VerifyCallback, this);
  }

  int Post(const std::string& url, const std::string& content) {
    // Cleared first, so that a Post failing before any head arrives leaves a status of 0 and not
    // the previous answer's.
    lastAnswer_ = {};
    try {
      return Run(url, content);
    } catch (...) {
      // After a failure the connection may stand in the middle of a request or an answer; reusing
      // it could hand leftover bytes to the next Post.
      connection_.reset();
      throw;
    }
  }

  TElHTTPSClient& owner_;
  HTTPSClientLimits limits_;
  TElHTTPRequestParams params_;
  std::string* output_ = nullptr;
  TElWinCertStorage* storage_ = nullptr;
  CertificateValidateHandler handler_;
  StopRequest stopRequest_;
  SeenAnswer lastAnswer_;
  std::string host_;
  // Plain pointers that are not freed here; they are set only while VerifyServerChain runs.
  std::vector<X509*> chain_;
  std::size_t chainIndex_ = 0;

 private:
  struct Answer {
    HttpAnswerHead head;
    BodyPlan plan;
    std::string body;
  };

  int Run(const std::string& url, const std::string& content) {
    HttpsUrl target = https::ParseUrl(url);
    // Computed once, outside the loop, so all hops share one time budget.
    const Clock::time_point deadline = DeadlineAfter(limits_.requestTimeLimit);
    bool isPost = true;
    // Counts the redirections already followed. With a maximum of 10 there can be 11 exchanges,
    // and a redirection in the eleventh is returned as the result.
    for (int redirections = 0;; ++redirections) {
      std::string request = https::BuildRequestHead(isPost ? kMethodPost : kMethodGet, target, params_,
                                                    isPost ? std::optional(content.size()) : std::nullopt);
      if (isPost) request += content;
      Answer answer = Exchange(target, request, deadline);
      if (answer.head.IsRedirection()) {
        // The redirection's own body is never delivered. A POST follows only "See Other", by a GET.
        auto location = answer.head.Header("Location");
        bool follow = (!isPost || answer.head.status == http_status::kSeeOther) && location &&
                      !location->empty() && redirections < limits_.maxRedirections;
        // A redirection that is not followed is no error: its status goes back to the caller and
        // the output string stays untouched.
        if (!follow) return answer.head.status;
        target = https::ParseRedirection(target, *location);
        // From here on the hops are GETs without content, for which any redirection status may be
        // followed: a POST answered 303 and then 302 leads to a third request.
        isPost = false;
        continue;
      }
      std::string body = https::DecodeAnswerBody(answer.head, answer.plan, std::move(answer.body),
                                                 limits_.maxDecodedBodyBytes);
      Deliver(std::move(body));
      return answer.head.status;
    }
  }

  static Clock::time_point DeadlineAfter(std::chrono::milliseconds limit) {
    Clock::time_point now = Clock::now();
    if (limit >= Clock::time_point::max() - now) return Clock::time_point::max();
    return now + limit;
  }

  // The body is handed over, not copied, when the stream is still empty.
  void Deliver(std::string body) {
    if (!output_) return;
    if (output_->empty()) {
      *output_ = std::move(body);
    } else {
      // Earlier content is kept, so a caller who wants one answer alone must empty the string
      // before the Post.
      output_->append(body);
    }
  }

  // Performs one request and its answer. On return `connection_` is either ready for another
  // request or null.
  Answer Exchange(const HttpsUrl& target, const std::string& request, Clock::time_point deadline) {
    // Set before connecting, because the certificate handler may ask for CurrentHost during the
    // handshake.
    host_ = target.host;
    if (connection_ && (!connection_->LeadsTo(target) || !connection_->IsIdle())) connection_.reset();
    bool reused = connection_ != nullptr;
    if (reused) {
      // A kept connection still carries the deadline and stop request of an earlier exchange; a
      // new one gets them through its constructor.
      connection_->SetRequestDeadline(deadline);
      connection_->SetStopRequest(stopRequest_);
    } else {
      connection_ = Connect(target, deadline);
    }

    // Taken before the write, to tell whether any of this request went out. Once a byte has gone,
    // the server may have begun to act on the POST, so the error is passed on and the request is
    // not sent twice. Failures while reading the answer are not retried either.
    std::uint64_t writtenBefore = connection_->BytesWritten();
    try {
      connection_->Write(request, limits_.sendBufferSize);
    } catch (const EElSSLClientConnectionLostError&) {
      // A kept connection that fails before taking a byte of the request gets one replacement.
      if (!reused || connection_->BytesWritten() != writtenBefore) throw;
      connection_.reset();
      connection_ = Connect(target, deadline);
      connection_->Write(request, limits_.sendBufferSize);
    }

    https::HttpAnswerReader reader(
        *connection_, {https::kMaxHeadBytes, limits_.maxAnswerBodyBytes, limits_.maxDecodedBodyBytes});
    Answer answer;
    answer.head = reader.ReadHead();
    // Recorded before the body is read, so the status and headers remain available when the body
    // turns out broken or too large.
    lastAnswer_ = SeenAnswer{answer.head.status, answer.head.Header(kContentTypeHeader),
                             answer.head.Header(kRetryAfterHeader)};
    answer.plan = https::PlanBody(answer.head);
    answer.body = reader.ReadBody(answer.plan);
    // Reuse needs an answer whose end is known without a close. After a protocol switch the
    // connection no longer speaks HTTP, and surplus bytes would be taken for the start of the next
    // answer.
    bool keep = answer.head.AllowsKeepAlive() && answer.plan.framing != BodyFraming::UntilClose &&
                answer.head.status != http_status::kSwitchingProtocols && !reader.HasSurplus();
    if (!keep) connection_.reset();
    return answer;
  }

  std::unique_ptr<HttpsConnection> Connect(const HttpsUrl& target, Clock::time_point deadline) {
    // Cleared so that an error left from an earlier handshake cannot be raised for this one.
    handlerError_ = nullptr;
    try {
      return std::make_unique<HttpsConnection>(target, target.tls ? tls_.get() : nullptr,
                                               limits_.socketTimeout, deadline, stopRequest_);
    } catch (...) {
      // A handler that threw is a fault of its own, not a refusal: its error is what the caller sees.
      if (handlerError_) std::rethrow_exception(std::exchange(handlerError_, nullptr));
      throw;
    }
  }

  static int VerifyCallback(X509_STORE_CTX* context, void* self) {
    return static_cast<Impl*>(self)->VerifyServerChain(context) ? 1 : 0;
  }

  // Asks the handler about each certificate of the chain, root end first; the first refusal ends
  // the handshake with a fatal alert.
  bool VerifyServerChain(X509_STORE_CTX* context) noexcept {
    bool accepted = false;
    try {
      chain_ =
          https::BuildServerChain(X509_STORE_CTX_get0_cert(context), X509_STORE_CTX_get0_untrusted(context));
      // Without a handler, or with an empty chain, the server is refused.
      accepted = handler_ && !chain_.empty();
      // The index is a member so that the handler can read it through CertificateChainIndex. In a
      // chain of three, a refusal at index 1 means the server's own certificate at index 2 is
      // never asked about.
      for (chainIndex_ = 0; accepted && chainIndex_ < chain_.size(); ++chainIndex_) {
        // Reset for each certificate, so a handler that leaves it alone refuses, whatever it said
        // about the one before.
        bool validate = false;
        handler_(owner_, chain_[chainIndex_], validate);
        accepted = validate;
      }
    } catch (...) {
      // An exception must not unwind through OpenSSL's C code, so it is stored here and rethrown
      // by Connect once the handshake has failed.
      handlerError_ = std::current_exception();
      accepted = false;
    }
    chain_.clear();
    chainIndex_ = 0;
    // OpenSSL derives the alert it sends and the connection's verify result from this code.
    X509_STORE_CTX_set_error(context, accepted ? X509_V_OK : X509_V_ERR_CERT_REJECTED);
    return accepted;
  }

  // Declared before `connection_`, so the connection is destroyed first.
  base::ossl::SslCtxPtr tls_;
  std::unique_ptr<HttpsConnection> connection_;
  std::exception_ptr handlerError_;
};

TElHTTPSClient::TElHTTPSClient(HTTPSClientLimits limits) : impl_(std::make_unique<Impl>(*this, limits)) {}

// Defined here because destroying the unique_ptr needs the complete Impl.
TElHTTPSClient::~TElHTTPSClient() = default;

// A live reference: changes apply from the next request head that is built and last for later
// Posts.
TElHTTPRequestParams& TElHTTPSClient::RequestParameters() { return impl_->params_; }

// The string is borrowed and must outlive every Post that may write to it.
void TElHTTPSClient::SetOutputStream(std::string* stream) { impl_->output_ = stream; }

std::string* TElHTTPSClient::OutputStream() const { return impl_->output_; }

void TElHTTPSClient::SetCertStorage(TElWinCertStorage* storage) { impl_->storage_ = storage; }

TElWinCertStorage* TElHTTPSClient::CertStorage() const { return impl_->storage_; }

void TElHTTPSClient::SetOnCertificateValidate(CertificateValidateHandler handler) {
  impl_->handler_ = std::move(handler);
}

// Takes effect at the next exchange, which passes it to the connection.
void TElHTTPSClient::SetStopRequest(StopRequest request) { impl_->stopRequest_ = std::move(request); }

int TElHTTPSClient::Post(const std::string& url, const std::string& content) {
  return impl_->Post(url, content);
}

const SeenAnswer& TElHTTPSClient::LastAnswer() const { return impl_->lastAnswer_; }

void TElHTTPSClient::ForgetLastAnswer() { impl_->lastAnswer_ = {}; }

const std::string& TElHTTPSClient::CurrentHost() const { return impl_->host_; }

const std::vector<X509*>& TElHTTPSClient::CertificateChain() const { return impl_->chain_; }

std::size_t TElHTTPSClient::CertificateChainIndex() const { return impl_->chainIndex_; }

}  // namespace gate
