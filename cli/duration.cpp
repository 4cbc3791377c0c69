/*
 * Converts between the text of a duration and a millisecond count. ParseDuration takes off the
 * unit letter, vets the remaining characters, and then lets from_chars do the arithmetic;
 * DurationText goes the other way, trying hours, then minutes, then seconds.
 */
#include "cli/duration.h"

#include <charconv>
#include <cmath>

#include "foundation/ascii.h"

namespace cli {
namespace {

constexpr double kMillisecondsPerSecond = 1000.0;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kSecondsPerHour = 3600.0;
// Far above any limit an option sets, and far below what a millisecond count can hold.
constexpr double kLargestSeconds = 1e9;

}  // namespace

std::optional<std::chrono::milliseconds> ParseDuration(std::string_view text) {
  double secondsPerUnit = 1.0;
  if (!text.empty() && !base::ascii::IsDigit(text.back())) {
    switch (text.back()) {
      case 's':
        break;
      case 'm':
        secondsPerUnit = kSecondsPerMinute;
        break;
      case 'h':
        secondsPerUnit = kSecondsPerHour;
        break;
      default:
        return std::nullopt;
    }
    text.remove_suffix(1);
  }
  // Digits, with at most one point between or after them: no sign, exponent, "inf" or "nan".
  bool seenDigit = false, seenPoint = false;
  for (const char c : text) {
    if (base::ascii::IsDigit(c)) {
      seenDigit = true;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      return std::nullopt;
    }
  }
  if (!seenDigit) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const double seconds = value * secondsPerUnit;
  // Tested before rounding, so that llround and the millisecond count cannot overflow.
  if (seconds > kLargestSeconds) return std::nullopt;
  // "1.5m" gives 1.5 * 60 = 90 seconds, so 90000; "0.0004" rounds to 0, which callers that need a
  // positive span must refuse themselves.
  return std::chrono::milliseconds(std::llround(seconds * kMillisecondsPerSecond));
}

std::string DurationText(std::chrono::milliseconds duration) {
  using namespace std::chrono;
  const long long count = duration.count();
  // Zero divides evenly and so reads "0h"; 90 minutes leaves a remainder here and becomes "90m"
  // below.
  if (count % duration_cast<milliseconds>(hours(1)).count() == 0)
    return std::to_string(duration_cast<hours>(duration).count()) + "h";
  if (count % duration_cast<milliseconds>(minutes(1)).count() == 0)
    return std::to_string(duration_cast<minutes>(duration).count()) + "m";
  std::string text = std::to_string(count / 1000);
  if (const long long rest = count % 1000; rest != 0) {
    // Adding 1000 keeps the leading zeros: 50 ms gives "1050", then "050", then "05", hence
    // "0.05s".
    std::string fraction = std::to_string(1000 + rest).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + "s";
}

}  // namespace cli
