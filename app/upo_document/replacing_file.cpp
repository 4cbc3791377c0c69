#include "app/upo_document/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <system_error>

#include "app/upo_document/upo_document_texts.h"
#include "gateway/base/errors.h"

namespace app {
namespace {

constexpr std::size_t kWriteBlockSize = 256 * 1024;
// Names are random, so a clash means another writer at the same moment; a few tries suffice.
constexpr int kTemporaryNameAttempts = 16;
constexpr std::string_view kTemporarySuffix = ".part-";
// Enough of the target's name to tell whose the file is, short enough that the longest valid
// target name still leaves room for the rest.
constexpr std::size_t kTemporaryStemLength = 64;
// The new file gets the mode a plain create would give (the process umask applies).
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

[[noreturn]] void RaiseSystemError(int error) {
  throw gate::Exception(upo_texts::FailureDescription(std::generic_category().message(error)));
}

std::string RandomSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  constexpr char kDigits[] = "0123456789abcdef";
  constexpr int kLength = 12;
  constexpr unsigned kDigitBits = 4;
  std::uint64_t value = generator();
  std::string suffix;
  for (int i = 0; i < kLength; ++i, value >>= kDigitBits) suffix += kDigits[value & 0xF];
  return suffix;
}

// The rename is only durable once the folder that records it is on disk too.
void SyncFolder(const std::filesystem::path& folder) {
  const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) RaiseSystemError(errno);
  const int synced = ::fsync(fd);
  const int syncError = errno;
  ::close(fd);
  // Some file systems cannot sync a folder at all; there is nothing more to be done for them.
  if (synced != 0 && syncError != EINVAL) RaiseSystemError(syncError);
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& target) : target_(target) {
  if (target_.empty()) RaiseSystemError(ENOENT);
  if (!target_.has_filename()) RaiseSystemError(EISDIR);
  pending_.reserve(kWriteBlockSize);
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) != 0) {
    if (errno != ENOENT) RaiseSystemError(errno);
    CreateTemporary(std::nullopt);
    return;
  }
  if (S_ISDIR(existing.st_mode)) RaiseSystemError(EISDIR);
  // Decided by the mode bits, not by a trial write: root could write anything, yet a file its
  // owner made read-only must not be replaced behind the owner's back.
  if ((existing.st_mode & kAnyWriteBit) == 0) RaiseSystemError(EACCES);
  if (!S_ISREG(existing.st_mode)) {
    OpenInPlace();
    return;
  }
  // Through a symbolic link the file it leads to is replaced, and the link stays a link.
  std::error_code resolveError;
  std::filesystem::path resolved = std::filesystem::canonical(target_, resolveError);
  if (resolveError) RaiseSystemError(resolveError.value());
  target_ = std::move(resolved);
  // Replacing a file keeps its permissions, as writing into it would have.
  CreateTemporary(existing.st_mode & kPermissionBits);
}

void ReplacingFile::CreateTemporary(std::optional<mode_t> permissions) {
  const std::filesystem::path folder = target_.parent_path();
  const std::string baseName =
      "." + target_.filename().string().substr(0, kTemporaryStemLength) + std::string(kTemporarySuffix);
  for (int attempt = 0; attempt < kTemporaryNameAttempts && descriptor_ < 0; ++attempt) {
    std::filesystem::path candidate = folder / (baseName + RandomSuffix());
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) {
      descriptor_ = fd;
      temporary_ = std::move(candidate);
    } else if (errno != EEXIST) {
      RaiseSystemError(errno);
    }
  }
  if (descriptor_ < 0) RaiseSystemError(EEXIST);
  if (permissions && ::fchmod(descriptor_, *permissions) != 0) {
    const int error = errno;
    Discard();
    RaiseSystemError(error);
  }
}

void ReplacingFile::OpenInPlace() {
  // O_NOCTTY: a terminal named as the target must not become the process's controlling one.
  const int fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) RaiseSystemError(errno);
  descriptor_ = fd;
}

ReplacingFile::~ReplacingFile() {
  if (!committed_) Discard();
}

bool ReplacingFile::Write(std::string_view bytes) noexcept {
  if (error_ != 0 || descriptor_ < 0) return false;
  if (pending_.size() + bytes.size() > kWriteBlockSize && !Flush()) return false;
  if (bytes.size() >= kWriteBlockSize) return WriteAll(bytes);
  pending_.append(bytes);
  return true;
}

bool ReplacingFile::Flush() noexcept {
  if (!WriteAll(pending_)) return false;
  pending_.clear();
  return true;
}

bool ReplacingFile::WriteAll(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void ReplacingFile::RaiseWriteFailure() const { RaiseSystemError(error_ != 0 ? error_ : EIO); }

void ReplacingFile::Commit() {
  if (error_ != 0 || !Flush()) RaiseWriteFailure();
  const bool inPlace = temporary_.empty();
  // On disk before it takes the old file's place, so that a crash cannot leave an empty file.
  if (!inPlace && ::fsync(descriptor_) != 0) RaiseSystemError(errno);
  const int fd = descriptor_;
  descriptor_ = -1;
  if (::close(fd) != 0) RaiseSystemError(errno);
  if (inPlace) {
    committed_ = true;
    return;
  }
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) RaiseSystemError(errno);
  committed_ = true;
  SyncFolder(target_.parent_path());
}

void ReplacingFile::CloseDescriptor() noexcept {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

void ReplacingFile::Discard() noexcept {
  CloseDescriptor();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace app
