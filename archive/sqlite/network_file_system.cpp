#include "archive/sqlite/network_file_system.h"

#include <sys/vfs.h>

#include <algorithm>
#include <array>

#include "archive/core/archive_error.h"

namespace archive::sqlite {
namespace {

// statfs's f_type of the network and cluster file systems Linux mounts.
constexpr std::array<std::uint64_t, 15> kNetworkFileSystems = {
    0x6969,      // NFS
    0x517B,      // SMB (smbfs)
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2/3
    0x564C,      // NCP (NetWare)
    0x73757245,  // Coda
    0x5346414F,  // AFS
    0x6B414653,  // kAFS
    0x01021997,  // 9P (v9fs)
    0x00C36400,  // Ceph
    0x7461636F,  // OCFS2
    0x01161970,  // GFS2
    0x0BD00BD0,  // Lustre
    0x47504653,  // GPFS
    0x013111A8,  // IBRIX
};

}  // namespace

bool IsNetworkFileSystem(std::uint64_t magic) {
  return std::ranges::find(kNetworkFileSystems, magic) != kNetworkFileSystems.end();
}

void RefuseNetworkFileSystem(const std::string& folder, const std::string& archiveFile) {
  struct statfs status {};
  if (::statfs(folder.c_str(), &status) != 0) return;  // opening the file will say what is wrong
  if (IsNetworkFileSystem(static_cast<std::uint64_t>(status.f_type))) {
    throw ArchiveError(FaultKind::Refused,
                       archiveFile +
                           " is on a network file system, where SQLite cannot keep it safe; share an archive "
                           "through PostgreSQL instead");
  }
}

}  // namespace archive::sqlite
