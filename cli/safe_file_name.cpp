#include "cli/safe_file_name.h"

#include <filesystem>

namespace cli {
namespace {

constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuationMark = 0x80;
constexpr unsigned char kFirstNonAscii = 0x80;

bool Allowed(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & kContinuationMask) == kContinuationMark;
}

}  // namespace

std::string SafeFileName(std::string_view refId) {
  std::string name;
  name.reserve(refId.size());
  for (std::size_t at = 0; at < refId.size();) {
    const char c = refId[at++];
    name += Allowed(c) ? c : '_';
    // The rest of a multi-byte character shares its one "_". A byte that is not UTF-8 still
    // stands for itself, so nothing outside the allowed set ever passes.
    if (static_cast<unsigned char>(c) >= kFirstNonAscii && !IsContinuation(c)) {
      while (at < refId.size() && IsContinuation(refId[at])) ++at;
    }
  }
  if (name.empty() || name == "." || name == "..") name.insert(0, "_");
  return name;
}

std::string SafeFilePath(const std::string& folder, std::string_view refId, std::string_view extension) {
  return (std::filesystem::path(folder) / SafeFileName(refId).append(extension)).string();
}

}  // namespace cli
