#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// A duration as upo-fetch's options take it: a decimal number followed by "s", "m" or "h", or
// alone for seconds ("90s", "15m", "0.5s", "2"), to the millisecond. None for any other text, a
// negative value, or one too large to hold.
std::optional<std::chrono::milliseconds> ParseDuration(std::string_view text);

// A whole number of hours, minutes or seconds in the same words, the largest unit that holds it
// whole ("72h", "5m", "10s"); milliseconds otherwise as seconds with a fraction ("0.5s").
std::string DurationText(std::chrono::milliseconds duration);

}  // namespace cli
