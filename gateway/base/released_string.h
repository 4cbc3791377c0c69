#pragma once
// Letting go of a large text's memory. Assigning an empty string does not: it is short enough to
// be copied into the buffer already there, which is then kept.

#include <string>

namespace gate {

inline void ReleaseString(std::string& text) noexcept { std::string().swap(text); }

}  // namespace gate
