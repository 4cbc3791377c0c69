/*
 * Carries a request and its answer through libcurl's callbacks. Attach ties the callbacks to an
 * easy handle with this object as their data, Begin resets the state for a transfer, and End lets
 * go of the request. In between, libcurl pulls the request through OnRead and pushes the answer
 * into OnHeader and OnBody, while OnProgress watches for silence. When a callback breaks off over
 * the status, the content type, an empty piece or silence, stop_ records the cause, which
 * libcurl's error code alone would not tell.
 */
#include "gateway/transport/http_exchange.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gateway/transport/transport_settings.h"

namespace gate {
namespace {

constexpr std::string_view kContentTypeHeader = "Content-Type";
constexpr int kFirstFinalStatus = 200;
constexpr int kFirstRedirectStatus = 300;
constexpr int kFirstClientErrorStatus = 400;
constexpr int kFaultStatus = 500;

// SOAP over HTTP sends its fault envelopes with status 500, so that answer is read like a 2xx one.
bool CarriesBody(int status) {
  return (status >= kFirstFinalStatus && status < kFirstRedirectStatus) || status == kFaultStatus;
}

// Redirects are left to the client, which follows them or hands the 3xx back; everything else
// from 300 up, except the fault status, is decided from the head alone.
bool IsStatusErrorFromHead(int status) { return status >= kFirstClientErrorStatus && status != kFaultStatus; }

// Sets the option even after an earlier failure but returns the first error. curl_easy_setopt is
// variadic, so `T` must be exactly the type libcurl reads for the option, hence 0L and the casts
// to void*.
template <typename T>
CURLcode SetAll(CURLcode first, CURL* handle, CURLoption option, T value) {
  CURLcode result = curl_easy_setopt(handle, option, value);
  return first != CURLE_OK ? first : result;
}

}  // namespace

// The handle keeps raw pointers to this object and its error buffer, so the object must neither
// move nor die while the handle can still use them.
CURLcode HttpExchange::Attach(CURL* handle) {
  CURLcode rc = CURLE_OK;
  rc = SetAll(rc, handle, CURLOPT_ERRORBUFFER, errorBuffer_.data());
  rc = SetAll(rc, handle, CURLOPT_HEADERFUNCTION, &HttpExchange::OnHeader);
  rc = SetAll(rc, handle, CURLOPT_HEADERDATA, static_cast<void*>(this));
  rc = SetAll(rc, handle, CURLOPT_WRITEFUNCTION, &HttpExchange::OnBody);
  rc = SetAll(rc, handle, CURLOPT_WRITEDATA, static_cast<void*>(this));
  rc = SetAll(rc, handle, CURLOPT_READFUNCTION, &HttpExchange::OnRead);
  rc = SetAll(rc, handle, CURLOPT_READDATA, static_cast<void*>(this));
  rc = SetAll(rc, handle, CURLOPT_SEEKFUNCTION, &HttpExchange::OnSeek);
  rc = SetAll(rc, handle, CURLOPT_SEEKDATA, static_cast<void*>(this));
  // libcurl calls the progress function only with this option off; otherwise the silence limit
  // would not be checked.
  rc = SetAll(rc, handle, CURLOPT_NOPROGRESS, 0L);
  rc = SetAll(rc, handle, CURLOPT_XFERINFOFUNCTION, &HttpExchange::OnProgress);
  rc = SetAll(rc, handle, CURLOPT_XFERINFODATA, static_cast<void*>(this));
  rc = SetAll(rc, handle, CURLOPT_PREREQFUNCTION, &HttpExchange::OnRequestReady);
  rc = SetAll(rc, handle, CURLOPT_PREREQDATA, static_cast<void*>(this));
  return rc;
}

// Keeps the address of `request`, not a copy, so the string must stay alive and unchanged until
// End.
void HttpExchange::Begin(const std::string& request, std::chrono::milliseconds silenceLimit) {
  request_ = &request;
  sent_ = 0;
  silenceLimit_ = silenceLimit;
  awaitingAnswer_ = false;
  lastDownloaded_ = 0;
  lastUploaded_ = 0;
  stop_ = Stop::None;
  status_ = {};
  contentType_.reset();
  body_.clear();
  errorBuffer_.fill('\0');
  Touch();
}

// From here on OnRead aborts and OnSeek refuses, as neither has a request to work on.
void HttpExchange::End() noexcept {
  request_ = nullptr;
  awaitingAnswer_ = false;
}

bool HttpExchange::HeaderLine(std::string_view line) {
  if (auto status = ParseStatusLine(line)) {
    // A new answer head (interim, redirect or final): only the last one counts.
    status_ = std::move(*status);
    // A redirect's Content-Type would otherwise satisfy the check below for a final 200 that sent
    // none.
    contentType_.reset();
    body_.clear();
    return true;
  }
  // The empty line ends the head, and the answer is judged before its body arrives: 100 and 302 go
  // on, 404 stops with StatusError, and 200 or 500 without a Content-Type stops with
  // NoContentType.
  if (line.empty()) {
    if (status_.code < kFirstFinalStatus) return true;
    if (IsStatusErrorFromHead(status_.code)) {
      stop_ = Stop::StatusError;
      return false;
    }
    if (CarriesBody(status_.code) && !contentType_) {
      stop_ = Stop::NoContentType;
      return false;
    }
    return true;
  }
  // The first Content-Type of a head wins, and one with an empty value still counts as present.
  if (!contentType_) contentType_ = HeaderValue(line, kContentTypeHeader);
  return true;
}

std::size_t HttpExchange::OnHeader(char* data, std::size_t size, std::size_t count, void* self) noexcept {
  auto* exchange = static_cast<HttpExchange*>(self);
  std::size_t length = size * count;
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // No exception may pass through libcurl's C frames. Returning anything but the given length
  // makes libcurl end the transfer.
  try {
    exchange->Touch();
    return exchange->HeaderLine(line) ? length : 0;
  } catch (...) {
    return 0;
  }
}

std::size_t HttpExchange::OnBody(char* data, std::size_t size, std::size_t count, void* self) noexcept {
  auto* exchange = static_cast<HttpExchange*>(self);
  std::size_t length = size * count;
  try {
    exchange->Touch();
    exchange->body_.append(data, length);
    return length;
  } catch (...) {
    return 0;
  }
}

std::size_t HttpExchange::OnRead(char* buffer, std::size_t size, std::size_t count, void* self) noexcept {
  auto* exchange = static_cast<HttpExchange*>(self);
  if (exchange->request_ == nullptr) return CURL_READFUNC_ABORT;
  const std::string& request = *exchange->request_;
  std::size_t remaining = request.size() - exchange->sent_;
  // Returning 0 tells libcurl that the body is complete.
  if (remaining == 0) return 0;
  std::size_t piece = std::min({remaining, size * count, kMaxSinglePostSize});
  // Since `remaining` is above 0, only a zero buffer size or piece limit leads here. Returning 0
  // would pass for the end of the body.
  if (piece == 0) {
    exchange->stop_ = Stop::EmptyStream;
    return CURL_READFUNC_ABORT;
  }
  std::memcpy(buffer, request.data() + exchange->sent_, piece);
  exchange->sent_ += piece;
  exchange->Touch();
  return piece;
}

int HttpExchange::OnSeek(void* self, curl_off_t offset, int origin) noexcept {
  // The client rewinds the body when it has to send the request again (a reused connection
  // that turned out closed, a redirect that keeps the method).
  auto* exchange = static_cast<HttpExchange*>(self);
  // An offset equal to the size is allowed and leaves nothing to send.
  if (exchange->request_ == nullptr || origin != SEEK_SET || offset < 0 ||
      static_cast<std::size_t>(offset) > exchange->request_->size()) {
    return CURL_SEEKFUNC_CANTSEEK;
  }
  exchange->sent_ = static_cast<std::size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

int HttpExchange::OnProgress(void* self, curl_off_t, curl_off_t dlNow, curl_off_t,
                             curl_off_t ulNow) noexcept {
  auto* exchange = static_cast<HttpExchange*>(self);
  // libcurl also calls this when nothing moves, so only a change in the counters counts as
  // activity.
  if (dlNow != exchange->lastDownloaded_ || ulNow != exchange->lastUploaded_) {
    exchange->lastDownloaded_ = dlNow;
    exchange->lastUploaded_ = ulNow;
    exchange->Touch();
  }
  // Connecting has its own limit; silence counts once the request is on its way.
  if (!exchange->awaitingAnswer_ || exchange->silenceLimit_.count() <= 0) return 0;
  // With a limit of 30000 ms, exactly 30000 ms of silence still passes and anything longer stops.
  // The nonzero return makes libcurl abort.
  if (Clock::now() - exchange->lastActivity_ > exchange->silenceLimit_) {
    exchange->stop_ = Stop::Silence;
    return 1;
  }
  return 0;
}

// libcurl calls this once the connection stands and before the request goes out, so the first name
// lookup, connect and TLS handshake do not count as silence. The flag then stays set until Begin
// or End.
int HttpExchange::OnRequestReady(void* self, char*, char*, int, int) noexcept {
  auto* exchange = static_cast<HttpExchange*>(self);
  exchange->awaitingAnswer_ = true;
  exchange->Touch();
  return CURL_PREREQFUNC_OK;
}

}  // namespace gate
