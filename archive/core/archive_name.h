#pragma once
// One way to name an archive everywhere (--archive, UPO_ARCHIVE, the configuration file): a file
// path for SQLite, a postgresql:// URI, "default" for the file in the user's data folder, or "off".

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace archive {

enum class ArchiveKind { Off, SqliteFile, Postgresql };

struct ArchiveName {
  ArchiveKind kind = ArchiveKind::Off;
  std::string target;  // the file, or the URI
};

// The process's environment, or a test's.
using Environment = std::function<std::optional<std::string>(const char* name)>;
Environment ProcessEnvironment();

inline constexpr std::string_view kArchiveVariable = "UPO_ARCHIVE";
// A password on a command line shows in `ps`, and in a configuration file it sits in plain text.
inline constexpr std::string_view kPasswordRefused =
    "a postgresql:// archive name must not hold a password: libpq reads it from ~/.pgpass or "
    "pg_service.conf";

// Raises ArchiveError (FaultKind::Refused) for an empty name, (FaultKind::BadName) for a URI that
// holds a password.
ArchiveName ParseArchiveName(std::string_view text, const Environment& environment);

// $XDG_DATA_HOME/requestupo/archive.sqlite (~/.local/share when it is not set).
std::string DefaultArchiveFile(const Environment& environment);
// $XDG_CONFIG_HOME/requestupo/requestupo.conf (~/.config when it is not set).
std::string ConfigFile(const Environment& environment);

// The archive named by the configuration file's `archive = NAME` line; none without the file or
// the line. Raises ArchiveError (FaultKind::Refused) for a file others can write or that cannot be
// read.
std::optional<std::string> ConfiguredArchive(const Environment& environment);

// The name that counts: the option's when given, else UPO_ARCHIVE's, else the configuration
// file's, else `fallback`.
ArchiveName ChooseArchive(const std::optional<std::string>& option, std::string_view fallback,
                          const Environment& environment);

}  // namespace archive
