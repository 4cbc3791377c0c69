#pragma once
// The archive in an SQLite file: write-ahead log with synchronous=NORMAL, foreign keys checked on
// every connection, a named busy time-out, writers that take the write lock when they begin.

#include <chrono>
#include <memory>
#include <string>

#include "archive/core/database.h"

namespace archive::sqlite {

using namespace std::chrono_literals;

// How long a writer waits for another before the archive counts as locked too long.
inline constexpr std::chrono::milliseconds kBusyTimeout = 10s;
// Page size of a new archive: each commit writes every page it changed whole, so small pages keep
// recording cheap; UPOs are kept deflated, so several share a page.
inline constexpr int kNewArchivePageSize = 4096;

// Raises ArchiveError naming the file when it cannot be used.
std::unique_ptr<Connection> OpenSqliteArchive(const std::string& file, OpenMode mode);

}  // namespace archive::sqlite
