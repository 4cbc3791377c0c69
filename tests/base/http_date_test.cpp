/*
 * Runs gate::ParseHttpDate over a table of texts, each paired with the seconds since 1970 it has
 * to give or with nullopt where it has to be refused. One parameterized test judges each row, so
 * another form or refusal needs a row and no new test.
 */
#include "gateway/base/http_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using std::chrono::sys_seconds;

// 1994-11-06 08:49:37 UTC, the example every form of the date is shown with.
constexpr long long kExample = 784111777;
// 2030-01-01 00:00:00 UTC.
constexpr long long kNewYear2030 = 1893456000;

struct DateCase {
  const char* name;
  const char* text;
  std::optional<long long> secondsSinceEpoch;
};
// GoogleTest uses this to print a row's name in place of its raw bytes.
void PrintTo(const DateCase& row, std::ostream* out) { *out << row.name; }

class HttpDateTest : public testing::TestWithParam<DateCase> {};

TEST_P(HttpDateTest, ReadsTheThreeFormsAndNothingElse) {
  const std::optional<sys_seconds> parsed = gate::ParseHttpDate(GetParam().text);
  // Checked first and fatally, so the expected value is dereferenced below only when there is one.
  ASSERT_EQ(parsed.has_value(), GetParam().secondsSinceEpoch.has_value());
  if (parsed) {
    EXPECT_EQ(parsed->time_since_epoch().count(), *GetParam().secondsSinceEpoch);
  }
}

// The two-digit years fall in different centuries: "94" has to be read as 1994 and "30" as 2030.
// The names become parts of test names, so they hold letters and digits only and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Dates, HttpDateTest,
    testing::Values(DateCase{"Preferred", "Sun, 06 Nov 1994 08:49:37 GMT", kExample},
                    DateCase{"ObsoleteLong", "Sunday, 06-Nov-94 08:49:37 GMT", kExample},
                    DateCase{"ObsoleteLongOfThisCentury", "Tuesday, 01-Jan-30 00:00:00 GMT", kNewYear2030},
                    DateCase{"Asctime", "Sun Nov  6 08:49:37 1994", kExample},
                    DateCase{"AsctimeTwoDigitDay", "Tue Jan 01 00:00:00 2030", kNewYear2030},
                    DateCase{"Empty", "", std::nullopt}, DateCase{"DelaySeconds", "120", std::nullopt},
                    DateCase{"OtherZone", "Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
                    DateCase{"NoSuchDay", "Thu, 31 Feb 1994 08:49:37 GMT", std::nullopt},
                    DateCase{"NoSuchHour", "Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
                    DateCase{"OneDigitDay", "Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
                    DateCase{"LowerCaseMonth", "Sun, 06 nov 1994 08:49:37 GMT", std::nullopt},
                    DateCase{"TrailingText", "Sun, 06 Nov 1994 08:49:37 GMT; x", std::nullopt},
                    DateCase{"SignedNumber", "Sun, +6 Nov 1994 08:49:37 GMT", std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
