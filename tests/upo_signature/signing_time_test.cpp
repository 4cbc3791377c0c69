/*
 * Runs `ParseDateTime` over a table of texts and compares the result with the expected seconds
 * since the epoch. Three of the accepted rows name one instant in different zones: 10:42:07 at
 * +01:00 and 08:12:07 at -01:30 both come to 09:42:07 UTC. A text without a zone is read as UTC,
 * and the fraction .123 is dropped. The other rows must give no value.
 */
#include "app/upo_signature/signing_time.h"

#include <gtest/gtest.h>

#include <optional>

namespace app {
namespace {

struct DateTimeCase {
  const char* text;
  // An optional rather than a number, because 0 is a valid answer: it is the epoch itself.
  std::optional<std::time_t> seconds;  // since the epoch; none: not a dateTime
};
// Google Test prints a failing row through this; the quotes make a leading or trailing space
// visible.
void PrintTo(const DateTimeCase& entry, std::ostream* out) { *out << '"' << entry.text << '"'; }

class DateTimeTest : public testing::TestWithParam<DateTimeCase> {};

TEST_P(DateTimeTest, ReadsAsExpected) { EXPECT_EQ(ParseDateTime(GetParam().text), GetParam().seconds); }

// 2024-03-15T09:42:07Z is 1710495727.
INSTANTIATE_TEST_SUITE_P(Texts, DateTimeTest,
                         testing::Values(DateTimeCase{"2024-03-15T09:42:07Z", 1710495727},
                                         DateTimeCase{"2024-03-15T10:42:07.123+01:00", 1710495727},
                                         DateTimeCase{"2024-03-15T08:12:07-01:30", 1710495727},
                                         DateTimeCase{"2024-03-15T09:42:07", 1710495727},
                                         DateTimeCase{"1970-01-01T00:00:00Z", 0},
                                         DateTimeCase{"2024-03-15", std::nullopt},
                                         DateTimeCase{"2024-03-15T09:42:07.Z", std::nullopt},
                                         DateTimeCase{"2024-13-15T09:42:07Z", std::nullopt},
                                         DateTimeCase{"2024-03-15T24:00:00Z", std::nullopt},
                                         DateTimeCase{"2024-03-15T09:42:07+0100", std::nullopt},
                                         DateTimeCase{"2024-03-15T09:42:07Z ", std::nullopt},
                                         DateTimeCase{" 2024-03-15T09:42:07Z", std::nullopt},
                                         DateTimeCase{"", std::nullopt}));

}  // namespace
}  // namespace app
