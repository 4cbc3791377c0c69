#include "app/upo_document/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "app/upo_document/upo_document_texts.h"
#include "foundation/exception.h"

namespace app {
namespace {

constexpr std::size_t kWriteBlockSize = 256 * 1024;
// Names are random, so a clash means another writer at the same moment; a few tries suffice.
constexpr int kTemporaryNameAttempts = 16;
constexpr std::string_view kTemporarySuffix = ".part-";
// Enough of the target's name to tell whose the file is, short enough that the longest valid
// target name still leaves room for the rest.
constexpr std::size_t kTemporaryStemLength = 64;
// A new file gets the mode a plain create would give (the process umask applies).
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;
// Read, write and execute for all: a file can be created with these; the set-id and sticky bits
// are given once it is complete.
constexpr mode_t kAccessBits = 0777;
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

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

// One entry of the folder itself, never a path that could lead out of it.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& target) {
  const std::filesystem::path path(target);
  if (path.empty()) RaiseSystemError(ENOENT);
  if (!path.has_filename()) RaiseSystemError(EISDIR);
  pending_.reserve(kWriteBlockSize);
  struct stat existing {};
  if (::stat(target.c_str(), &existing) != 0) {
    if (errno != ENOENT) RaiseSystemError(errno);
    OpenFolderOf(target);
    CreateTemporary(kNewFileMode);
    return;
  }
  if (S_ISDIR(existing.st_mode)) RaiseSystemError(EISDIR);
  // Decided by the mode bits, not by a trial write: root could write anything, yet a file its
  // owner made read-only must not be replaced behind the owner's back.
  if ((existing.st_mode & kAnyWriteBit) == 0) RaiseSystemError(EACCES);
  if (!S_ISREG(existing.st_mode)) {
    OpenInPlace(target);
    return;
  }
  // Through a symbolic link the file it leads to is replaced, and the link stays a link.
  std::error_code resolveError;
  const std::filesystem::path resolved = std::filesystem::canonical(path, resolveError);
  if (resolveError) RaiseSystemError(resolveError.value());
  OpenFolderOf(resolved.string());
  // Replacing a file keeps its permissions, as writing into it would have. Until it is complete
  // the umask may keep it narrower, never wider.
  finalMode_ = existing.st_mode & kPermissionBits;
  CreateTemporary(*finalMode_ & kAccessBits);
}

ReplacingFile::ReplacingFile(const FolderEntry& entry)
    : name_(entry.name), failurePrefix_(entry.name + ": ") {
  if (!IsPlainName(name_)) RaiseSystemError(EINVAL);
  pending_.reserve(kWriteBlockSize);
  folder_.reset(::fcntl(entry.folder, F_DUPFD_CLOEXEC, 0));
  if (!folder_.valid()) RaiseSystemError(errno);
  struct stat existing {};
  if (::fstatat(folder_.get(), name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) RaiseSystemError(errno);
    CreateTemporary(kNewFileMode);
    return;
  }
  // Someone else may have put it there, to have the program write where they cannot.
  if (S_ISLNK(existing.st_mode)) {
    throw base::Exception(failurePrefix_ + std::string(upo_texts::kSymbolicLinkInFolder));
  }
  if (!S_ISREG(existing.st_mode)) {
    throw base::Exception(failurePrefix_ + std::string(upo_texts::kNotRegularFileInFolder));
  }
  if ((existing.st_mode & kAnyWriteBit) == 0) RaiseSystemError(EACCES);
  // Its permissions are kept only as far as they narrow those of a new file: whoever put it
  // there must not make the UPO readable, writable or executable by others.
  CreateTemporary(existing.st_mode & kNewFileMode);
}

void ReplacingFile::OpenFolderOf(const std::string& target) {
  const std::filesystem::path path(target);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  folder_.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_.valid()) RaiseSystemError(errno);
  name_ = path.filename().string();
}

void ReplacingFile::CreateTemporary(mode_t mode) {
  const std::string stem = "." + name_.substr(0, kTemporaryStemLength) + std::string(kTemporarySuffix);
  for (int attempt = 0; attempt < kTemporaryNameAttempts && !descriptor_.valid(); ++attempt) {
    std::string candidate = stem + RandomSuffix();
    // A new file and nothing else (O_EXCL: no file or link already there), created with its
    // permissions at once: anyone who opened it while they were wider would keep reading.
    const int fd = ::openat(folder_.get(), candidate.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      descriptor_.reset(fd);
      temporary_ = std::move(candidate);
    } else if (errno != EEXIST) {
      RaiseSystemError(errno);
    }
  }
  if (!descriptor_.valid()) RaiseSystemError(EEXIST);
}

void ReplacingFile::OpenInPlace(const std::string& target) {
  // O_NOCTTY: a terminal named as the target must not become the process's controlling one.
  descriptor_.reset(::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC));
  if (!descriptor_.valid()) RaiseSystemError(errno);
}

ReplacingFile::~ReplacingFile() {
  if (!committed_) Discard();
}

bool ReplacingFile::Write(std::string_view bytes) noexcept {
  if (error_ != 0 || !descriptor_.valid()) return false;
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
    ssize_t written = ::write(descriptor_.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void ReplacingFile::RaiseSystemError(int error) const {
  throw base::Exception(failurePrefix_ +
                        upo_texts::FailureDescription(std::generic_category().message(error)));
}

void ReplacingFile::RaiseWriteFailure() const { RaiseSystemError(error_ != 0 ? error_ : EIO); }

void ReplacingFile::Commit() {
  if (error_ != 0 || !Flush()) RaiseWriteFailure();
  if (!temporary_.empty()) {
    CommitTemporary();
    return;
  }
  if (::close(descriptor_.release()) != 0) RaiseSystemError(errno);
  committed_ = true;
}

void ReplacingFile::CommitTemporary() {
  if (finalMode_ && ::fchmod(descriptor_.get(), *finalMode_) != 0) RaiseSystemError(errno);
  // On disk before it takes the old file's place, so that a crash cannot leave an empty file.
  if (::fsync(descriptor_.get()) != 0) RaiseSystemError(errno);
  if (::close(descriptor_.release()) != 0) RaiseSystemError(errno);
  // The folder's entry is replaced, whatever it is by now: a link put there meanwhile is replaced
  // itself, never followed.
  if (::renameat(folder_.get(), temporary_.c_str(), folder_.get(), name_.c_str()) != 0) {
    RaiseSystemError(errno);
  }
  committed_ = true;
  // The rename is only durable once the folder that records it is on disk too. Some file systems
  // cannot sync a folder at all; there is nothing more to be done for them.
  if (::fsync(folder_.get()) != 0 && errno != EINVAL) RaiseSystemError(errno);
}

void ReplacingFile::Discard() noexcept {
  descriptor_.reset();
  if (!temporary_.empty()) ::unlinkat(folder_.get(), temporary_.c_str(), 0);
  temporary_.clear();
}

}  // namespace app
