#pragma once
// An SQLite archive lives on a local disk: its write-ahead log needs memory shared by every
// process on one host, which a network file system does not give. An office shares an archive
// through PostgreSQL instead.

#include <cstdint>
#include <string>

namespace archive::sqlite {

// Whether `magic`, a file system type as statfs reports it, is a network (or cluster) file system.
bool IsNetworkFileSystem(std::uint64_t magic);

// Raises ArchiveError (FaultKind::Refused) when `folder` lies on a network file system.
void RefuseNetworkFileSystem(const std::string& folder, const std::string& archiveFile);

}  // namespace archive::sqlite
