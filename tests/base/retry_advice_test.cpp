// What either road makes of an answer that came in the gateway's place, and of a Retry-After.

#include "gateway/base/retry_advice.h"
#include "foundation/exception.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gateway/base/errors.h"

namespace {

using gate::kLongestRetryAfter;
using gate::WallClock;
using std::chrono::seconds;

// 2030-01-01 00:00:00 UTC and a little: no wait counts from a whole second.
const WallClock::time_point kNow =
    WallClock::time_point(seconds(1893456000)) + std::chrono::milliseconds(400);

// `value` is the header's text; an empty `delay` means that no wait can be read from it, which
// differs from a wait of zero.
struct DelayCase {
  const char* name;
  const char* value;
  std::optional<seconds> delay;
};
void PrintTo(const DelayCase& row, std::ostream* out) { *out << row.name; }

class RetryAfterDelayTest : public testing::TestWithParam<DelayCase> {};

TEST_P(RetryAfterDelayTest, SecondsOrADateBecomeAWaitFromNow) {
  // The time is passed in rather than read from the clock, so dates give the same wait on each
  // run.
  EXPECT_EQ(gate::RetryAfterDelay(GetParam().value, kNow), GetParam().delay);
}

// kNow lies 400 ms past midnight, yet 00:01:30 has to give 90 s and not 89, so the part of a
// second must not shorten the wait. Dates already past give 0, not a negative wait. Long waits are
// cut to kLongestRetryAfter: 40000000 seconds is about 463 days, and the number of 26 digits, too
// large for a 64-bit integer, has to be cut as well rather than refused.
INSTANTIATE_TEST_SUITE_P(
    Values, RetryAfterDelayTest,
    testing::Values(DelayCase{"Seconds", "120", seconds(120)}, DelayCase{"Zero", "0", seconds(0)},
                    DelayCase{"SurroundingBlanks", " 7\t", seconds(7)},
                    DelayCase{"DateAhead", "Tue, 01 Jan 2030 00:01:30 GMT", seconds(90)},
                    DelayCase{"DateThisSecond", "Tue, 01 Jan 2030 00:00:00 GMT", seconds(0)},
                    DelayCase{"DatePast", "Sun, 06 Nov 1994 08:49:37 GMT", seconds(0)},
                    DelayCase{"ObsoleteDate", "Tuesday, 01-Jan-30 00:00:10 GMT", seconds(10)},
                    DelayCase{"HugeNumber", "99999999999999999999999999", kLongestRetryAfter},
                    DelayCase{"PastTheLongest", "40000000", kLongestRetryAfter},
                    DelayCase{"FarDate", "Fri, 31 Dec 9999 23:59:59 GMT", kLongestRetryAfter},
                    DelayCase{"Empty", "", std::nullopt}, DelayCase{"Negative", "-5", std::nullopt},
                    DelayCase{"Fraction", "1.5", std::nullopt}, DelayCase{"Words", "soon", std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

// `answer` lists the HTTP status, the content type and the Retry-After text, in that order; the
// last two may be missing.
struct AnswerCase {
  const char* name;
  gate::SeenAnswer answer;
  bool worthAskingAgain;
  std::optional<seconds> retryAfter;
  std::string description;
};
void PrintTo(const AnswerCase& row, std::ostream* out) { *out << row.name; }

class AdviceForAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(AdviceForAnswerTest, AProxyAnsweringForTheGatewayIsWorthAskingAgain) {
  const AnswerCase& row = GetParam();
  const gate::RetryAdvice advice = gate::AdviceForAnswer(row.answer, kNow);
  EXPECT_EQ(advice.worthAskingAgain, row.worthAskingAgain);
  // No row comes from a caller's stop, so this has to stay false even where asking again is not
  // advised.
  EXPECT_FALSE(advice.stopped);
  // The status is passed on whether or not asking again is worthwhile, for a 404 as for a 503.
  EXPECT_EQ(advice.httpStatus, row.answer.status);
  EXPECT_EQ(advice.retryAfter, row.retryAfter);
  EXPECT_EQ(advice.description, row.description);
}

// Asking again is expected for 429, 502, 503 and 504. The statuses 500 and 200 carry a Retry-After
// of 30 and still give neither a wait nor a description. Content types are matched without regard
// to case or parameters, so "TEXT/PLAIN" reads as plain text, while text/xml adds no words. A date
// is described by the wait it comes to: 00:02:00 becomes 120 s. An unreadable "later" loses the
// wait but not the advice.
INSTANTIATE_TEST_SUITE_P(
    Answers, AdviceForAnswerTest,
    testing::Values(
        AnswerCase{"MaintenancePage",
                   {503, "text/html; charset=iso-8859-1", std::nullopt},
                   true,
                   std::nullopt,
                   "the gateway answered HTTP 503 (an HTML page, not SOAP)"},
        AnswerCase{"TooManyRequestsWithSeconds",
                   {429, "TEXT/PLAIN", "30"},
                   true,
                   seconds(30),
                   "the gateway answered HTTP 429 (plain text, not SOAP) and asked to wait 30 s"},
        AnswerCase{"BadGatewayWithADate",
                   {502, "application/xhtml+xml", "Tue, 01 Jan 2030 00:02:00 GMT"},
                   true,
                   seconds(120),
                   "the gateway answered HTTP 502 (an HTML page, not SOAP) and asked to wait 120 s"},
        AnswerCase{"GatewayTimeoutInXml",
                   {504, "text/xml; charset=utf-8", std::nullopt},
                   true,
                   std::nullopt,
                   "the gateway answered HTTP 504"},
        AnswerCase{
            "NoBody", {503, std::nullopt, std::nullopt}, true, std::nullopt, "the gateway answered HTTP 503"},
        AnswerCase{"UnreadableRetryAfter",
                   {503, std::nullopt, "later"},
                   true,
                   std::nullopt,
                   "the gateway answered HTTP 503"},
        AnswerCase{"FaultStatus", {500, "text/html", "30"}, false, std::nullopt, ""},
        AnswerCase{"NotFound", {404, "text/html", std::nullopt}, false, std::nullopt, ""},
        AnswerCase{"Answered", {200, "text/xml", "30"}, false, std::nullopt, ""},
        AnswerCase{"NoAnswer", {}, false, std::nullopt, ""}),
    [](const auto& param) { return std::string(param.param.name); });

// The exception's type decides, not its text: a base::Exception that says "Operation aborted" is
// an ordinary failure. An empty exception pointer has to give false as well.
TEST(StopByCallerTest, OnlyTheSilentAbortIsTheCallersStop) {
  EXPECT_TRUE(gate::IsStopByCaller(std::make_exception_ptr(gate::EAbort())));
  EXPECT_FALSE(gate::IsStopByCaller(std::make_exception_ptr(base::Exception("Operation aborted"))));
  EXPECT_FALSE(gate::IsStopByCaller(nullptr));
}

}  // namespace
