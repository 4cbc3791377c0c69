#pragma once

#include <string_view>

namespace archivecli {

// Opens every line the tool writes about itself on standard error.
inline constexpr std::string_view kToolName = "upo-archive";

}  // namespace archivecli
