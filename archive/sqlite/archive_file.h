#pragma once
// The archive file's place and rights: its folder readable by its owner alone, the file and its
// -wal and -shm files too, never reached through a symbolic link.

#include <string>

namespace archive::sqlite {

// Makes the missing folders on the way to `folder`, each readable by its owner alone (0700).
void MakeFolders(const std::string& folder, const std::string& archiveFile);
// Creates `file` empty with mode 0600, refusing a link or anything already there; false when
// something is there already.
bool CreateArchiveFile(const std::string& file);
// Creates `file` for a copy of an archive, as CreateArchiveFile does; raises ArchiveError when
// anything is there already.
void CreateCopyFile(const std::string& file);
// Raises ArchiveError (FaultKind::Refused) when `file`, or its -wal or -shm file, is not a
// regular file or others can write it.
void CheckArchiveFile(const std::string& file);

}  // namespace archive::sqlite
