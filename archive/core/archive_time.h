#pragma once
// Times as the archive keeps them (milliseconds since 1970, UTC) and as it shows them.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace archive {

std::int64_t ToMillis(std::chrono::system_clock::time_point time);
// ISO 8601 in UTC: "2024-03-15T09:42:07.123Z".
std::string IsoUtc(std::int64_t millis);
// The UTC day: "2024-03-15".
std::string DayOf(std::int64_t millis);
// "YYYY-MM-DD" alone, as options and receipts write a day; none for anything else.
std::optional<std::string> DayPrefix(std::string_view text);

}  // namespace archive
