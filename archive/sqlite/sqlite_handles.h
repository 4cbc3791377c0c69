#pragma once
// Owning handles for SQLite objects; raw pointers from these never outlive their owner.

#include <sqlite3.h>

#include "foundation/owned.h"

namespace archive::sqlite {

using DatabasePtr = base::Owned<sqlite3, sqlite3_close_v2>;
using StatementPtr = base::Owned<sqlite3_stmt, sqlite3_finalize>;
using BackupPtr = base::Owned<sqlite3_backup, sqlite3_backup_finish>;

}  // namespace archive::sqlite
