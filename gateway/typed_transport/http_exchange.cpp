/*
 * Runs one transfer from inside libcurl's callbacks: they stream the request out, collect the last
 * answer head and its body, and can end the transfer early through their return value. Attach ties
 * a handle to the object, Begin resets the state before each transfer, and End lets go of the
 * request afterwards. When the transport itself decides to stop, it records the cause in stop_
 * first, because libcurl then reports only a general callback failure. Exceptions are caught
 * inside the callbacks, since they must not travel through libcurl's C code.
 */
#include "gateway/typed_transport/http_exchange.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

#include "foundation/ascii.h"
#include "gateway/base/http_status.h"
#include "gateway/typed_transport/curl_library.h"
#include "gateway/typed_transport/url_checks.h"

namespace gate {
namespace {

constexpr std::string_view kContentTypeHeader = "Content-Type";
constexpr std::string_view kContentLengthHeader = "Content-Length";
constexpr std::string_view kLocationHeader = "Location";
constexpr std::string_view kRetryAfterHeader = "Retry-After";
using http_status::IsRedirection;
using http_status::kFirstClientError;
using http_status::kFirstSuccess;
using http_status::kInternalServerError;

// SOAP 1.1 sends its faults with status 500, so that body is read like the body of a success.
bool CarriesBody(int status) { return http_status::IsSuccess(status) || status == kInternalServerError; }

// Redirects are left to the client, which follows them or hands the 3xx back; everything else
// from 300 up, except the fault status, is decided from the head alone.
bool IsStatusErrorFromHead(int status) {
  return status >= kFirstClientError && status != kInternalServerError;
}

// A length the client cannot read is left to the client, which refuses the answer itself.
std::optional<std::uint64_t> ParseLength(std::string_view value) {
  std::uint64_t length = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  // The whole value must be one number that fits 64 bits: "12x" and "12, 12" both give nullopt.
  if (error != std::errc{} || end != value.data() + value.size()) return std::nullopt;
  return length;
}

// Sets the option even after an earlier failure but passes the first failing code on, so that
// Attach can chain its calls and return the first error.
template <typename T>
CURLcode SetAll(CURLcode first, CURL* handle, CURLoption option, T value) {
  CURLcode result = curl::Curl().easySetopt(handle, option, value);
  return first != CURLE_OK ? first : result;
}

}  // namespace

CURLcode HttpExchange::Attach(CURL* handle) {
  handle_ = handle;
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
  // libcurl calls the progress callback only with this switched off; the silence limit and the
  // stop request both depend on that callback.
  rc = SetAll(rc, handle, CURLOPT_NOPROGRESS, 0L);
  rc = SetAll(rc, handle, CURLOPT_XFERINFOFUNCTION, &HttpExchange::OnProgress);
  rc = SetAll(rc, handle, CURLOPT_XFERINFODATA, static_cast<void*>(this));
  rc = SetAll(rc, handle, CURLOPT_PREREQFUNCTION, &HttpExchange::OnRequestReady);
  rc = SetAll(rc, handle, CURLOPT_PREREQDATA, static_cast<void*>(this));
  return rc;
}

void HttpExchange::Begin(const std::string& request, std::chrono::milliseconds silenceLimit,
                         std::size_t bodyLimit, StopRequest stopRequest) {
  // Only the address is kept; the caller's string is read piece by piece during the transfer.
  request_ = &request;
  sent_ = 0;
  silenceLimit_ = silenceLimit;
  stopRequest_ = std::move(stopRequest);
  awaitingAnswer_ = false;
  lastDownloaded_ = 0;
  lastUploaded_ = 0;
  stop_ = Stop::None;
  status_ = {};
  contentType_.reset();
  contentLength_.reset();
  location_.reset();
  retryAfter_.reset();
  body_.SetLimit(bodyLimit);
  body_.Clear();
  // Emptied so that ErrorText cannot return the text of an earlier transfer.
  errorBuffer_.fill('\0');
  Touch();
}

// The status, headers and body stay readable after this. Without a request, OnRead aborts and
// OnSeek refuses.
void HttpExchange::End() noexcept {
  request_ = nullptr;
  stopRequest_ = nullptr;
  awaitingAnswer_ = false;
}

// Takes one head line without its line break. A status line starts the record afresh, the empty
// line closing a head leads to the decisions in HeadEnded, and other lines are tried against the
// wanted names. False makes OnHeader end the transfer.
bool HttpExchange::HeaderLine(std::string_view line) {
  if (auto status = ParseStatusLine(line)) {
    // A new answer head (interim, redirect or final): only the last one counts.
    status_ = std::move(*status);
    contentType_.reset();
    contentLength_.reset();
    location_.reset();
    retryAfter_.reset();
    body_.Clear();
    return true;
  }
  if (line.empty()) return HeadEnded();
  // The first header of a name wins; a later one with the same name is not looked at.
  if (!contentType_) contentType_ = HeaderValue(line, kContentTypeHeader);
  if (!location_) location_ = HeaderValue(line, kLocationHeader);
  if (!retryAfter_) retryAfter_ = HeaderValue(line, kRetryAfterHeader);
  if (auto length = HeaderValue(line, kContentLengthHeader)) {
    // Of repeated lengths the largest counts, so 10 followed by 500 is held against the body limit
    // as 500.
    if (auto parsed = ParseLength(*length)) contentLength_ = std::max(contentLength_.value_or(0), *parsed);
  }
  return true;
}

bool HttpExchange::HeadEnded() {
  const int code = status_.code;
  // An interim answer such as 100 decides nothing; the next status line replaces it.
  if (code < kFirstSuccess) return true;
  if (IsStatusErrorFromHead(code)) {
    stop_ = Stop::StatusError;
    return false;
  }
  // Checked while the redirect's own head is being read, before the client goes on to the new URL.
  if (IsRedirection(code) && location_ && RedirectHoldsUserInfo(EffectiveUrl(), *location_)) {
    stop_ = Stop::RedirectWithCredentials;
    return false;
  }
  if (CarriesBody(code) && !contentType_) {
    stop_ = Stop::NoContentType;
    return false;
  }
  // Refused before a byte of it is read; a body without a length is counted as it arrives.
  if (contentLength_ && *contentLength_ > body_.Limit()) {
    stop_ = Stop::BodyTooLarge;
    return false;
  }
  // Reached only after the limit check above; the body of a redirect gets no room in advance.
  if (CarriesBody(code) && contentLength_) body_.ReserveAnnounced(*contentLength_);
  return true;
}

std::string HttpExchange::EffectiveUrl() const {
  char* url = nullptr;
  if (handle_ == nullptr || curl::Curl().easyGetinfo(handle_, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK ||
      url == nullptr) {
    return {};
  }
  // The text belongs to the handle, so it is copied here and not freed.
  return url;
}

std::size_t HttpExchange::OnHeader(char* data, std::size_t size, std::size_t count, void* self) noexcept {
  auto* exchange = static_cast<HttpExchange*>(self);
  std::size_t length = size * count;
  const std::string_view line =
      base::ascii::TrimEnd(std::string_view(data, length), base::ascii::kLineBreaks);
  try {
    exchange->Touch();
    // libcurl ends the transfer when the count returned differs from the length it passed in.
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
    // A piece that does not fit is refused whole, so the body never holds more than its limit.
    if (!exchange->body_.Append(std::string_view(data, length))) {
      exchange->stop_ = Stop::BodyTooLarge;
      return 0;
    }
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
  // Zero tells libcurl that the request body is complete.
  if (remaining == 0) return 0;
  std::size_t piece = std::min({remaining, size * count, kMaxSinglePostSize});
  // Bytes are still left here, so returning 0 would pass a cut request off as a complete one.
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
  // An offset equal to the size is allowed: the next read then reports the end of the body.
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
  // Called while the transfer waits too (connecting, silence), so a stop ends those as well.
  try {
    if (StopRequested(exchange->stopRequest_)) {
      exchange->stop_ = Stop::StopRequested;
      // A value other than 0 makes libcurl abort the transfer.
      return 1;
    }
  } catch (...) {
    return 1;  // a request that cannot even be asked is not worth waiting on
  }
  // The counters also show movement that passes no other callback, such as a small request body
  // handed over through CURLOPT_POSTFIELDS.
  if (dlNow != exchange->lastDownloaded_ || ulNow != exchange->lastUploaded_) {
    exchange->lastDownloaded_ = dlNow;
    exchange->lastUploaded_ = ulNow;
    exchange->Touch();
  }
  // Connecting has its own limit; silence counts once the request is on its way.
  if (!exchange->awaitingAnswer_ || exchange->silenceLimit_.count() <= 0) return 0;
  if (Clock::now() - exchange->lastActivity_ > exchange->silenceLimit_) {
    exchange->stop_ = Stop::Silence;
    return 1;
  }
  return 0;
}

// Called by libcurl once the connection is made and before the request is sent. Restarting the
// clock here keeps the time spent connecting out of the silence.
int HttpExchange::OnRequestReady(void* self, char*, char*, int, int) noexcept {
  auto* exchange = static_cast<HttpExchange*>(self);
  exchange->awaitingAnswer_ = true;
  exchange->Touch();
  return CURL_PREREQFUNC_OK;
}

}  // namespace gate
