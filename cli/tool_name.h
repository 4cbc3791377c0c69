#pragma once

#include <string_view>

namespace cli {

// Opens every line the tool writes about itself on standard error.
inline constexpr std::string_view kToolName = "upo-fetch";

}  // namespace cli
