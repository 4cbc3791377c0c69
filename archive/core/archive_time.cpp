/*
 * Converts between clock times, milliseconds since 1970 and ISO 8601 text in UTC, and picks the
 * day out of a text.
 */
#include "archive/core/archive_time.h"

#include <cstdio>

namespace archive {
namespace {

constexpr std::size_t kDayLength = 10;  // YYYY-MM-DD
constexpr std::int64_t kMillisPerSecond = 1000;

}  // namespace

std::int64_t ToMillis(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

std::string IsoUtc(std::int64_t millis) {
  using namespace std::chrono;
  const sys_time<milliseconds> time{milliseconds(millis)};
  // Rounds down rather than towards zero, so a time before 1970 lands on its own day and the rest
  // is never negative: -1 is 1969-12-31 at 23:59:59.
  const sys_days day = floor<days>(time);
  const year_month_day date(day);
  const hh_mm_ss clock(time - day);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ldZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
                static_cast<long>(clock.seconds().count()));
  std::string iso(text);
  const auto fraction = millis % kMillisPerSecond;
  if (fraction != 0) {
    // The remainder of a negative number is negative in C++: for -1 it is -1, and adding 1000
    // gives the .999 that belongs to second 59.
    std::snprintf(text, sizeof text, ".%03ld",
                  static_cast<long>(fraction < 0 ? fraction + kMillisPerSecond : fraction));
    // Goes in just before the final Z. Whole seconds get no fraction, so the length of the text
    // varies.
    iso.insert(iso.size() - 1, text);
  }
  return iso;
}

std::string DayOf(std::int64_t millis) { return IsoUtc(millis).substr(0, kDayLength); }

std::optional<std::string> DayPrefix(std::string_view text) {
  if (text.size() < kDayLength) return std::nullopt;
  for (std::size_t i = 0; i < kDayLength; ++i) {
    // Checks only the shape, dashes at 4 and 7 and digits elsewhere, not whether the day exists.
    // Text after the tenth character is ignored, so a full timestamp gives its day.
    const bool dash = i == 4 || i == 7;
    if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return std::nullopt;
  }
  return std::string(text.substr(0, kDayLength));
}

}  // namespace archive
