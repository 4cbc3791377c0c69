#pragma once
// Saved UPO files brought into the archive, from files or folders named: what upo-archive import
// and the archive window's "Importuj" both run. Files are committed in batches; an import that is
// stopped keeps every batch committed before it.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "archive/core/archive.h"

namespace archive {

struct ImportSummary {
  std::size_t added = 0;
  std::size_t held = 0;        // archived already
  std::size_t notUpo = 0;      // refused: no UPO
  std::size_t unreadable = 0;  // a file or folder that could not be read
  bool stopped = false;        // the caller stopped it before the last file
};

struct ImportCallbacks {
  // Before each file: how many were done, of how many; false stops the import, keeping what was
  // committed (the batch under way is committed too).
  std::function<bool(std::size_t done, std::size_t total)> progress;
  // A file or folder left out, and why.
  std::function<void(const std::string& problem)> problem;
};

// Files committed together: a killed import loses at most one batch, and a batch costs one sync.
inline constexpr std::size_t kImportBatch = 500;

// Every regular file named, or found below a folder named, in a stable order; links to folders are
// not followed. A folder that cannot be walked whole is named in `unreadable`.
std::vector<std::string> FilesUnder(const std::vector<std::string>& paths,
                                    std::vector<std::string>& unreadable);

// Raises ArchiveError for an archive fault (nothing of the batch under way is kept then).
ImportSummary ImportUpoFiles(Archive& archive, const std::vector<std::string>& paths,
                             const ImportCallbacks& callbacks, std::size_t batch = kImportBatch);

}  // namespace archive
