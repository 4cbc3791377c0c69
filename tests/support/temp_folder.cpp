/*
 * Creates the folder with mkdtemp, which fills in the unique suffix in place, so the path is
 * stored only after that call.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace testgw {
namespace {

constexpr std::string_view kUniqueSuffix = "-XXXXXX";  // mkdtemp's pattern

}  // namespace

TempFolder::TempFolder(std::string_view prefix) : creator_(::getpid()) {
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string();
  pattern += kUniqueSuffix;
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("no temporary folder " + pattern + ": " + std::strerror(errno));
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  if (::getpid() != creator_) return;
  std::error_code ignored;
  // The overload with an error code reports a failed removal there instead of throwing from a
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testgw
