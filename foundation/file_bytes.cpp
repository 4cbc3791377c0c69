/*
 * Reads a whole file into a string block by block, turning a failed open or read into a
 * FileReadError with the system's text for errno.
 */
#include "foundation/file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "foundation/unique_fd.h"

namespace base {
namespace {

constexpr std::size_t kReadBlockSize = 64 * 1024;

[[noreturn]] void RaiseReadError(const std::string& path, int error) {
  throw FileReadError(path, std::generic_category().message(error));
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) RaiseReadError(path, errno);
  std::string bytes;
  std::array<char, kReadBlockSize> block{};
  // Bounded by the file's end (or a read error).
  while (true) {
    const ssize_t got = ::read(fd.get(), block.data(), block.size());
    // A signal came before any byte was read, so asking again loses nothing.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RaiseReadError(path, errno);
    if (got == 0) return bytes;
    // A read may fill only part of the block; the rest is stale.
    bytes.append(block.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace base
