#pragma once
// The archive's database back end, loaded from beside the program only when a run records into
// or reads an archive: SQLite (and the PostgreSQL client) would otherwise be linked into every run.

#include <memory>

#include "archive/core/archive_name.h"
#include "archive/core/database.h"

namespace cli {

// A connection to the archive `name` names, through its back end's module. Raises
// archive::ArchiveError when the archive cannot be used, base::Exception when the module cannot
// be loaded.
std::unique_ptr<archive::Connection> OpenArchiveConnection(const archive::ArchiveName& name,
                                                           archive::OpenMode mode);

}  // namespace cli
