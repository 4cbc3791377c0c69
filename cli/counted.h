#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

// "1 filing", "2 filings": a count with its noun, for lines people read.
inline std::string Counted(std::uint64_t count, std::string_view noun) {
  std::string text = std::to_string(count);
  text += ' ';
  text += noun;
  if (count != 1) text += 's';
  return text;
}

}  // namespace cli
