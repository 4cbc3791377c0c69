/*
 * Checks the reading of a duration from text and the writing of one back as text. A table feeds
 * texts to the parser and compares the milliseconds, or the refusal, with what is expected. A
 * second test writes durations out and parses the result again, so the two directions must agree.
 */
#include "cli/duration.h"

#include <gtest/gtest.h>

#include <optional>

namespace cli {
namespace {

struct DurationCase {
  const char* text;
  std::optional<long long> milliseconds;  // none: refused
};
void PrintTo(const DurationCase& entry, std::ostream* out) { *out << '"' << entry.text << '"'; }

class DurationTest : public testing::TestWithParam<DurationCase> {};

TEST_P(DurationTest, ReadsAsExpected) {
  const std::optional<std::chrono::milliseconds> parsed = ParseDuration(GetParam().text);
  // This must be an ASSERT: it ends the test when only one side has a value, so the dereference
  // below never meets an empty optional.
  ASSERT_EQ(parsed.has_value(), GetParam().milliseconds.has_value());
  if (parsed) {
    EXPECT_EQ(parsed->count(), *GetParam().milliseconds);
  }
}

// A number without a unit counts as seconds, and fractions are kept: 1.25 gives 1250 ms. The last
// row is refused because 10^20 hours is more than a 64-bit count can hold.
INSTANTIATE_TEST_SUITE_P(Texts, DurationTest,
                         testing::Values(DurationCase{"90s", 90'000}, DurationCase{"15m", 900'000},
                                         DurationCase{"2h", 7'200'000}, DurationCase{"0.5s", 500},
                                         DurationCase{"12", 12'000}, DurationCase{"1.25", 1'250},
                                         DurationCase{".5s", 500}, DurationCase{"0", 0},
                                         DurationCase{"", std::nullopt}, DurationCase{"s", std::nullopt},
                                         DurationCase{"-5s", std::nullopt}, DurationCase{"+5s", std::nullopt},
                                         DurationCase{"5 s", std::nullopt}, DurationCase{"5ms", std::nullopt},
                                         DurationCase{"5d", std::nullopt}, DurationCase{"1e3", std::nullopt},
                                         DurationCase{"1.2.3s", std::nullopt},
                                         DurationCase{"inf", std::nullopt}, DurationCase{"nan", std::nullopt},
                                         DurationCase{"99999999999999999999h", std::nullopt}));

}  // namespace
}  // namespace cli

namespace {

struct DurationWords {
  std::chrono::milliseconds duration;
  const char* text;
};

// The help text names the limits in the words the options take.
TEST(DurationText, LargestWholeUnitAndReadBackTheSame) {
  using namespace std::chrono_literals;
  // The unit is the largest that divides the duration evenly: 90 s is not a whole number of
  // minutes, so it stays `90s`. Below a whole second the text is a decimal of seconds.
  for (const DurationWords& row :
       {DurationWords{72h, "72h"}, DurationWords{5min, "5m"}, DurationWords{10s, "10s"},
        DurationWords{90s, "90s"}, DurationWords{500ms, "0.5s"}, DurationWords{1250ms, "1.25s"}}) {
    EXPECT_EQ(cli::DurationText(row.duration), row.text);
    // A refused text gives an empty optional, which is unequal to any duration, so a refusal fails
    // here too.
    EXPECT_EQ(cli::ParseDuration(row.text), row.duration) << row.text;
  }
}

}  // namespace
