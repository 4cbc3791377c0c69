/*
 * Makes the folders and files of an SQLite archive through POSIX calls and vets files already in
 * place. Making the folders, creating the file and checking it are separate steps, which a caller
 * runs in that order. A failed system call becomes an ArchiveError of kind CannotOpen, and a file
 * of the wrong type or mode one of kind Refused.
 */
#include "archive/sqlite/archive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "archive/core/archive_error.h"
#include "foundation/unique_fd.h"

namespace archive::sqlite {
namespace {

constexpr mode_t kFolderMode = S_IRWXU;          // 0700
constexpr mode_t kFileMode = S_IRUSR | S_IWUSR;  // 0600
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;
constexpr std::array<std::string_view, 2> kCompanions = {"-wal", "-shm"};

std::string Reason(int error) { return std::strerror(error); }

// lstat examines the name itself, so a symbolic link fails the regular-file test instead of being
// followed. With mustExist false an absent file passes, as -wal and -shm may not exist yet.
void CheckOne(const std::string& path, const std::string& archiveFile, bool mustExist) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT && !mustExist) return;
    throw ArchiveError(FaultKind::CannotOpen, archiveFile + ": " + Reason(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    throw ArchiveError(FaultKind::Refused,
                       path + " is not a regular file (a link, a folder or a device is not used)");
  }
  if ((status.st_mode & kWritableByOthers) != 0) {
    throw ArchiveError(FaultKind::Refused, path + ": others can write it, so it is not used");
  }
}

int CreateExclusive(const std::string& file) {
  return ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
}

}  // namespace

void MakeFolders(const std::string& folder, const std::string& archiveFile) {
  std::filesystem::path made;
  // For "/a/b" this tries "/", "/a" and "/a/b" in turn; EEXIST lets a folder already there pass
  // with its mode unchanged.
  for (const std::filesystem::path& part : std::filesystem::path(folder)) {
    made /= part;
    if (::mkdir(made.c_str(), kFolderMode) != 0 && errno != EEXIST) {
      throw ArchiveError(FaultKind::CannotOpen,
                         archiveFile + ": cannot make the folder " + made.string() + ": " + Reason(errno));
    }
  }
}

bool CreateArchiveFile(const std::string& file) {
  const base::UniqueFd fd(CreateExclusive(file));
  if (!fd.valid()) {
    if (errno == EEXIST) return false;
    throw ArchiveError(FaultKind::CannotOpen, file + ": " + Reason(errno));
  }
  return true;
}

void CreateCopyFile(const std::string& file) {
  const base::UniqueFd fd(CreateExclusive(file));
  if (!fd.valid()) throw ArchiveError(FaultKind::CannotOpen, file + ": " + Reason(errno));
}

void CheckArchiveFile(const std::string& file) {
  CheckOne(file, file, true);
  for (const std::string_view companion : kCompanions) CheckOne(file + std::string(companion), file, false);
}

}  // namespace archive::sqlite
