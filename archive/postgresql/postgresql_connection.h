#pragma once
// The archive in a PostgreSQL database, in a schema of its own: every value a bound parameter,
// writers one at a time through an advisory lock held to the end of their transaction (which also
// serialises migrations), libpq's notices kept off the terminal.

#include <memory>
#include <string>
#include <string_view>

#include "archive/core/database.h"

namespace archive::postgresql {

// The archive's schema; every connection's search_path is this alone, so that nothing another
// schema defines is reached by an unqualified name.
inline constexpr std::string_view kSchema = "upo_archive";

// Raises ArchiveError naming the host and the database (never the URI as given) when the archive
// cannot be used.
std::unique_ptr<Connection> OpenPostgresqlArchive(const std::string& uri, OpenMode mode);

// `sql` with each `?` outside quotes numbered $1, $2, ... as PostgreSQL writes its parameters;
// `count` says how many.
std::string NumberedParameters(std::string_view sql, int& count);

}  // namespace archive::postgresql
