#pragma once
// The date form of HTTP headers such as Retry-After: the preferred form
// ("Sun, 06 Nov 1994 08:49:37 GMT") and the two obsolete ones that recipients must still read
// ("Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994").

#include <chrono>
#include <optional>
#include <string_view>

namespace gate {

// The moment `text` names (always UTC); none when it is no HTTP date or names no real day.
std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view text);

}  // namespace gate
