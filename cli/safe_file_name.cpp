#include "cli/safe_file_name.h"

namespace cli {
namespace {

bool Allowed(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

}  // namespace

std::string SafeFileName(std::string_view refId) {
  std::string name;
  name.reserve(refId.size());
  for (char c : refId) name += Allowed(c) ? c : '_';
  if (name.empty() || name == "." || name == "..") name.insert(0, "_");
  return name;
}

}  // namespace cli
