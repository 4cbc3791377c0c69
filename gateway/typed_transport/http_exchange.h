#pragma once
// The state of one request/answer exchange of the typed road's transport, fed by libcurl's
// callbacks: the request body being streamed, the head of the last answer, its body, and the
// reasons the transport itself stopped the transfer early.

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "gateway/base/stop_request.h"
#include "gateway/typed_transport/answer_body.h"
#include "gateway/typed_transport/answer_headers.h"
#include "gateway/typed_transport/transport_settings.h"

namespace gate {

class HttpExchange {
 public:
  enum class Stop {
    None,
    StatusError,              // the head showed a status that is an error; the body is not wanted
    NoContentType,            // a body-carrying answer came without a Content-Type header
    Silence,                  // nothing moved for longer than the silence limit
    EmptyStream,              // the request stream yielded nothing although bytes remained
    BodyTooLarge,             // the answer body, announced or received, went past the body limit
    RedirectWithCredentials,  // a redirect led to a URL holding a user name or password
    StopRequested,            // the caller asked the transfer to stop
  };

  HttpExchange() = default;
  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;

  // Points the callbacks of `handle` at this object, which must outlive the handle. Returns the
  // first failure of the client.
  CURLcode Attach(CURL* handle);

  // Starts an exchange; `request` must stay alive until End(). A silence limit of 0 sets none;
  // an answer body past `bodyLimit` stops the transfer, and so does `stopRequest` once it says yes.
  void Begin(const std::string& request, std::chrono::milliseconds silenceLimit, std::size_t bodyLimit,
             StopRequest stopRequest = {});
  void End() noexcept;

  Stop Stopped() const { return stop_; }
  // Of the last answer head seen (after interim answers and redirects).
  const StatusLine& Status() const { return status_; }
  const std::optional<std::string>& ContentType() const { return contentType_; }
  const std::optional<std::string>& RetryAfter() const { return retryAfter_; }
  std::string& Body() { return body_.Text(); }
  // The client's detailed text for its last failure; empty where it gave none.
  const char* ErrorText() const { return errorBuffer_.data(); }

 private:
  using Clock = std::chrono::steady_clock;

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self) noexcept;
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) noexcept;
  static std::size_t OnRead(char* buffer, std::size_t size, std::size_t count, void* self) noexcept;
  static int OnSeek(void* self, curl_off_t offset, int origin) noexcept;
  static int OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                        curl_off_t ulNow) noexcept;
  static int OnRequestReady(void* self, char* primaryIp, char* localIp, int primaryPort,
                            int localPort) noexcept;

  // False when the transfer must stop.
  bool HeaderLine(std::string_view line);
  bool HeadEnded();
  std::string EffectiveUrl() const;
  void Touch() { lastActivity_ = Clock::now(); }

  CURL* handle_ = nullptr;
  const std::string* request_ = nullptr;
  std::size_t sent_ = 0;
  std::chrono::milliseconds silenceLimit_{0};
  StopRequest stopRequest_;
  bool awaitingAnswer_ = false;
  Clock::time_point lastActivity_{};
  curl_off_t lastDownloaded_ = 0;
  curl_off_t lastUploaded_ = 0;

  Stop stop_ = Stop::None;
  StatusLine status_;
  std::optional<std::string> contentType_;
  std::optional<std::uint64_t> contentLength_;
  std::optional<std::string> location_;
  std::optional<std::string> retryAfter_;
  AnswerBody body_{kMaxAnswerBodyBytes};
  std::array<char, CURL_ERROR_SIZE> errorBuffer_{};
};

}  // namespace gate
