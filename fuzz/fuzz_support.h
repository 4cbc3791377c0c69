#pragma once
// What the fuzz targets share. Hostile input is expected to be refused with one of the project's
// errors (base::Exception and its kinds); a crash, a sanitizer report, another exception escaping
// or a broken promise of the code under test is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Stops the run so that libFuzzer keeps the input that broke `promise`.
[[noreturn]] inline void BrokenPromise(const char* promise) {
  std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
  std::abort();
}

// The text before the first `separator` and the text after it; without one, all is first.
inline std::pair<std::string_view, std::string_view> SplitAt(std::string_view text, char separator) {
  std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + 1)};
}

}  // namespace fuzz
