#pragma once
// The body of a loadable module's entry point: no exception may cross into its loader, which
// may have been built by another compiler, so each is turned into a status and its reason.

#include <cstddef>
#include <exception>
#include <string_view>

#include "app/module_abi/cut_text.h"

namespace app::module_abi {

inline constexpr int kEntryDone = 0;
inline constexpr int kEntryFailed = 1;

// Runs `work`: kEntryDone when it returns; kEntryFailed when it raises, its reason then cut to
// fit into `error` (of `errorSize` bytes).
template <typename Work>
int RunGuarded(Work&& work, char* error, std::size_t errorSize) noexcept {
  constexpr std::string_view kUnknownFailure = "unknown failure";
  try {
    work();
    return kEntryDone;
  } catch (const std::exception& failure) {
    CopyCutToFit(failure.what(), error, errorSize);
  } catch (...) {
    CopyCutToFit(kUnknownFailure, error, errorSize);
  }
  return kEntryFailed;
}

}  // namespace app::module_abi
