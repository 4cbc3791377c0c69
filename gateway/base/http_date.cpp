/*
 * Turns an HTTP date text into a UTC second by trying three fixed layouts in turn; the first that
 * matches gives the answer. Each attempt puts a new DateReader on the whole text, so a failed one
 * leaves nothing behind for the next. The reader consumes its text from the left, and the layout
 * functions chain its steps and give up at the first that fails. Whether the day exists in its
 * month is decided at the end, in Moment, which both layout functions finish with.
 */
#include "gateway/base/http_date.h"

#include <array>
#include <charconv>
#include <cstddef>

namespace gate {
namespace {

using namespace std::chrono;

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> kShortDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kLongDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                       "Friday", "Saturday", "Sunday"};
constexpr std::string_view kZone = "GMT";
// A two-digit year of the obsolete form below this is of this century, from it of the last.
constexpr int kTwoDigitYearPivot = 70;
constexpr int kCenturyOfLowYears = 2000;
constexpr int kCenturyOfHighYears = 1900;
constexpr int kLastHour = 23;
constexpr int kLastMinute = 59;
constexpr int kLastSecond = 60;  // a leap second may be named

// Reads a date from left to right; every step says whether the text went on as expected.
class DateReader {
 public:
  explicit DateReader(std::string_view text) : rest_(text) {}

  bool Literal(std::string_view expected) {
    // On a mismatch nothing is consumed, which lets OneOf try the next word and AsctimeForm fall
    // back to another way of reading the day.
    if (!rest_.starts_with(expected)) return false;
    rest_.remove_prefix(expected.size());
    return true;
  }

  // One word of `words` (no word there begins another), by its position.
  template <std::size_t N>
  std::optional<std::size_t> OneOf(const std::array<std::string_view, N>& words) {
    for (std::size_t i = 0; i < N; ++i) {
      if (Literal(words[i])) return i;
    }
    return std::nullopt;
  }

  // Exactly `count` digits.
  std::optional<int> Digits(std::size_t count) {
    // This has to come first: the range handed to from_chars below would otherwise run past the
    // end of the view.
    if (rest_.size() < count) return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(rest_.data(), rest_.data() + count, value);
    // Parsing stops at the first character that does not fit, so `end` must reach the full count:
    // "6 " read as two digits ends after one and is refused.
    if (error != std::errc{} || end != rest_.data() + count) return std::nullopt;
    rest_.remove_prefix(count);
    return value;
  }

  // "HH:MM:SS".
  std::optional<seconds> TimeOfDay() {
    const auto hour = Digits(2);
    if (!hour || *hour > kLastHour || !Literal(":")) return std::nullopt;
    const auto minute = Digits(2);
    if (!minute || *minute > kLastMinute || !Literal(":")) return std::nullopt;
    const auto second = Digits(2);
    if (!second || *second > kLastSecond) return std::nullopt;
    // A second of 60 carries over: 23:59:60 adds up to 86400 s, which Moment turns into midnight
    // of the next day.
    return hours(*hour) + minutes(*minute) + seconds(*second);
  }

  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

std::optional<sys_seconds> Moment(int year, std::size_t monthIndex, int dayOfMonth, seconds timeOfDay) {
  // The index counts from 0 and chrono months from 1: "Nov" is found at 10 and becomes month 11.
  const year_month_day date{std::chrono::year(year), month(static_cast<unsigned>(monthIndex + 1)),
                            day(static_cast<unsigned>(dayOfMonth))};
  // Must stand before the conversion, because sys_days accepts a day past the end of its month and
  // carries it over: 30 Feb would silently become a day in March.
  if (!date.ok()) return std::nullopt;
  return sys_days(date) + timeOfDay;
}

// The forms that name the day first: "Sun, 06 Nov 1994 08:49:37 GMT" and the obsolete
// "Sunday, 06-Nov-94 08:49:37 GMT".
struct DayFirstForm {
  // What differs between the two layouts; DayFirst reads everything else the same way for both.
  const std::array<std::string_view, 7>* dayNames;
  std::string_view dateSeparator;
  std::size_t yearDigits;
};
constexpr std::size_t kShortYearDigits = 2;
constexpr std::size_t kFullYearDigits = 4;
constexpr DayFirstForm kPreferredForm{&kShortDays, " ", kFullYearDigits};
constexpr DayFirstForm kObsoleteLongForm{&kLongDays, "-", kShortYearDigits};

std::optional<sys_seconds> DayFirst(std::string_view text, const DayFirstForm& form) {
  DateReader reader(text);
  // The name only has to be in the list. Its position is dropped, and the date alone decides the
  // moment.
  if (!reader.OneOf(*form.dayNames) || !reader.Literal(", ")) return std::nullopt;
  const auto dayOfMonth = reader.Digits(2);
  if (!dayOfMonth || !reader.Literal(form.dateSeparator)) return std::nullopt;
  const auto monthIndex = reader.OneOf(kMonths);
  if (!monthIndex || !reader.Literal(form.dateSeparator)) return std::nullopt;
  auto year = reader.Digits(form.yearDigits);
  if (!year || !reader.Literal(" ")) return std::nullopt;
  const auto timeOfDay = reader.TimeOfDay();
  if (!timeOfDay || !reader.Literal(" ") || !reader.Literal(kZone) || !reader.AtEnd()) return std::nullopt;
  // Only a two-digit year is completed: 94 becomes 1994, 70 becomes 1970 and 69 becomes 2069.
  if (form.yearDigits == kShortYearDigits) {
    *year += *year < kTwoDigitYearPivot ? kCenturyOfLowYears : kCenturyOfHighYears;
  }
  return Moment(*year, *monthIndex, *dayOfMonth, *timeOfDay);
}

// "Sun Nov  6 08:49:37 1994" (a day below 10 after a blank)
std::optional<sys_seconds> AsctimeForm(std::string_view text) {
  DateReader reader(text);
  if (!reader.OneOf(kShortDays) || !reader.Literal(" ")) return std::nullopt;
  const auto monthIndex = reader.OneOf(kMonths);
  if (!monthIndex || !reader.Literal(" ")) return std::nullopt;
  // The first blank was the separator, so a second one can only be the padding of a one-digit day:
  // "Nov  6" reads one digit, "Nov 16" reads two.
  const auto dayOfMonth = reader.Literal(" ") ? reader.Digits(1) : reader.Digits(2);
  if (!dayOfMonth || !reader.Literal(" ")) return std::nullopt;
  const auto timeOfDay = reader.TimeOfDay();
  if (!timeOfDay || !reader.Literal(" ")) return std::nullopt;
  const auto year = reader.Digits(kFullYearDigits);
  if (!year || !reader.AtEnd()) return std::nullopt;
  return Moment(*year, *monthIndex, *dayOfMonth, *timeOfDay);
}

}  // namespace

std::optional<sys_seconds> ParseHttpDate(std::string_view text) {
  // No text fits two layouts, so the order does not change the result: "Sunday, " passes the short
  // name "Sun" but then fails at the comma, and the last layout has no comma at all.
  if (auto moment = DayFirst(text, kPreferredForm)) return moment;
  if (auto moment = DayFirst(text, kObsoleteLongForm)) return moment;
  return AsctimeForm(text);
}

}  // namespace gate
