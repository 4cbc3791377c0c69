/*
 * Judges from an answer's status whether another ask is worth it, and works out how long to wait
 * before it. AdviceForAnswer first turns the Retry-After value into a delay and then words the
 * description from that same delay, so the two agree. RetryAfterDelay takes a value made of digits
 * alone as seconds and hands anything else to ParseHttpDate. The current time comes in as an
 * argument; no clock is read here. The functions about a caller's stop stand apart and look at no
 * answer.
 */
#include "gateway/base/retry_advice.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "foundation/ascii.h"
#include "gateway/base/errors.h"
#include "gateway/base/http_date.h"
#include "gateway/base/http_status.h"
#include "gateway/base/retry_advice_messages.h"
#include "gateway/base/text_format.h"

namespace gate {
namespace msg = retry_advice_messages;
namespace {

constexpr std::array<int, 4> kFrontProxyStatuses = {http_status::kTooManyRequests, http_status::kBadGateway,
                                                    http_status::kServiceUnavailable,
                                                    http_status::kGatewayTimeout};

struct BodyKind {
  std::string_view mediaType;
  std::string_view description;
};
// Bodies that say at a glance that no SOAP service answered; other kinds are not named.
constexpr std::array<BodyKind, 3> kNamedBodies = {BodyKind{"text/html", msg::kHtmlPage},
                                                  BodyKind{"application/xhtml+xml", msg::kHtmlPage},
                                                  BodyKind{"text/plain", msg::kPlainText}};

bool IsFrontProxyStatus(int status) {
  return std::find(kFrontProxyStatuses.begin(), kFrontProxyStatuses.end(), status) !=
         kFrontProxyStatuses.end();
}

std::optional<std::string_view> NamedBody(const std::optional<std::string>& contentType) {
  if (!contentType) return std::nullopt;
  // Parameters are cut off before comparing: "text/html; charset=utf-8" is looked up as
  // "text/html". Without a semicolon find gives npos, and min makes that the whole length.
  const std::string_view mediaType = base::ascii::TrimBlanks(
      std::string_view(*contentType).substr(0, std::min(contentType->find(';'), contentType->size())));
  for (const BodyKind& kind : kNamedBodies) {
    if (base::ascii::EqualsIgnoreCase(mediaType, kind.mediaType)) return kind.description;
  }
  return std::nullopt;
}

std::string Describe(const SeenAnswer& answer, const std::optional<std::chrono::seconds>& retryAfter) {
  // Built from up to three parts, the last two optional. Status 503 with "text/html" and a delay
  // of 120 s reads "the gateway answered HTTP 503 (an HTML page, not SOAP) and asked to wait 120
  // s".
  std::string text = FormatMessage(msg::kAnsweredHttpStatus, {std::to_string(answer.status)});
  if (auto body = NamedBody(answer.contentType))
    text += FormatMessage(msg::kBodyNotSoap, {std::string(*body)});
  if (retryAfter) text += FormatMessage(msg::kAskedToWait, {std::to_string(retryAfter->count())});
  return text;
}

}  // namespace

RetryAdvice AdviceForAnswer(const SeenAnswer& answer, WallClock::time_point now) {
  RetryAdvice advice;
  advice.httpStatus = answer.status;
  // Other statuses leave with the status alone: not worth asking again, no delay even if the
  // header was there, and an empty description.
  if (!IsFrontProxyStatus(answer.status)) return advice;
  advice.worthAskingAgain = true;
  if (answer.retryAfter) advice.retryAfter = RetryAfterDelay(*answer.retryAfter, now);
  advice.description = Describe(answer, advice.retryAfter);
  return advice;
}

std::optional<std::chrono::seconds> RetryAfterDelay(std::string_view value, WallClock::time_point now) {
  value = base::ascii::TrimBlanks(value);
  if (value.empty()) return std::nullopt;
  if (std::all_of(value.begin(), value.end(), base::ascii::IsDigit)) {
    std::uint64_t count = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
    // A number too big for 64 bits leaves `count` at 0, so the error code must be looked at as
    // well, and before the general error test below, which would turn a huge wait into none. A
    // value that fits but passes the limit is cut too: 40000000 becomes 31622400, the seconds in
    // 366 days.
    const bool tooLong = error == std::errc::result_out_of_range ||
                         count > static_cast<std::uint64_t>(kLongestRetryAfter.count());
    if (tooLong) return kLongestRetryAfter;
    if (error != std::errc{} || end != value.data() + value.size()) return std::nullopt;
    return std::chrono::seconds(static_cast<std::chrono::seconds::rep>(count));
  }
  const std::optional<std::chrono::sys_seconds> until = ParseHttpDate(value);
  if (!until) return std::nullopt;
  // In whole seconds, so that a date centuries away still fits; counted from the start of the
  // current second, so the wait is never short.
  const std::chrono::seconds left = *until - std::chrono::floor<std::chrono::seconds>(now);
  // A date 10 s in the past gives -10 and becomes 0. That is still a delay, unlike the empty
  // result for a text that could not be read.
  return std::clamp(left, std::chrono::seconds(0), kLongestRetryAfter);
}

bool IsStopByCaller(const std::exception_ptr& failure) {
  // Rethrowing a null exception_ptr is undefined, so no failure is answered before that.
  if (!failure) return false;
  try {
    // The type behind an exception_ptr shows only by throwing and catching it again. The catch-all
    // keeps other failures from escaping to the caller.
    std::rethrow_exception(failure);
  } catch (const EAbort&) {
    return true;
  } catch (...) {
    return false;
  }
}

RetryAdvice StoppedAdvice() {
  RetryAdvice advice;
  // The other fields keep their defaults, so a stopped ask is also not worth repeating and carries
  // status 0.
  advice.stopped = true;
  return advice;
}

}  // namespace gate
