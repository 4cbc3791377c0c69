/*
 * Decides which archive to use and turns its name into a kind and a target. ChooseArchive takes
 * the first source that names one, in the order option, environment variable, configuration file,
 * fallback, and passes the name to ParseArchiveName, so the refusal of passwords holds for each
 * source alike. The configuration file is read only when the first two give nothing, and is
 * refused when its permissions let others write it. The environment comes in as a function, which
 * lets a caller supply variables without touching the process.
 */
#include "archive/core/archive_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "archive/core/archive_error.h"

namespace archive {
namespace {

constexpr std::string_view kOff = "off";
constexpr std::string_view kDefault = "default";
constexpr std::string_view kPostgresqlSchemes[] = {"postgresql://", "postgres://"};
constexpr std::string_view kPasswordParameter = "password";
constexpr std::string_view kFolderName = "requestupo";
constexpr std::string_view kArchiveFileName = "archive.sqlite";
constexpr std::string_view kConfigFileName = "requestupo.conf";
constexpr std::string_view kArchiveKey = "archive";
// The carriage return is among them so that a file with CRLF line ends reads the same: getline
// takes off only the line feed.
constexpr std::string_view kBlanks = " \t\r";
// A configuration file is a few lines; anything larger is no configuration file.
constexpr std::size_t kLongestConfigFile = 64 * 1024;
// Either bit is enough for a refusal: mode 0644 passes, 0664 and 0646 do not.
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

// An XDG base folder: the variable when it holds an absolute path, else the fallback under $HOME.
std::string BaseFolder(const Environment& environment, const char* variable, std::string_view underHome) {
  // A relative value such as "data" is passed over as if unset, so the result does not depend on
  // the working folder.
  if (auto value = environment(variable); value && value->starts_with('/')) return *value;
  const std::string home = environment("HOME").value_or("");
  return home + "/" + std::string(underHome);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// libpq decodes %XX in a URI's parameter names too: "pass%77ord" is "password".
std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be there and be hexadecimal; otherwise the percent sign is kept as an
    // ordinary character. For %77 the value is 7 * 16 + 7 = 119, the letter w, and the index skips
    // the two digits.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// Whether the URI after its scheme holds a password: user:password@ before the path, or a
// password parameter.
bool HoldsPassword(std::string_view rest) {
  // The search ends at the first slash or question mark, so an @ or colon in the path or
  // parameters does not count. "u:p@host/db" gives "u:p@host", with a colon before the @, and is
  // refused; "host:5432/db" has no @, so its colon is only a port.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?"));
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos)
    return true;
  const std::size_t query = rest.find('?');
  if (query == std::string_view::npos) return false;
  std::string_view parameters = rest.substr(query + 1);
  while (!parameters.empty()) {
    const std::size_t end = parameters.find('&');
    const std::string_view parameter = parameters.substr(0, end);
    // Only the name is decoded, up to the first equals sign. A parameter without one is taken as a
    // name as a whole, so a bare "password" is refused too.
    if (PercentDecoded(parameter.substr(0, parameter.find('='))) == kPasswordParameter) return true;
    parameters = end == std::string_view::npos ? std::string_view() : parameters.substr(end + 1);
  }
  return false;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // A character that is not blank is known to exist here, so the second search finds one. For "  a
  // b " the first is at 2 and the last at 4, which gives a length of 3: "a b".
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

Environment ProcessEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    // An unset variable gives none, a variable set to nothing gives an empty string; ChooseArchive
    // treats the two alike.
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  };
}

ArchiveName ParseArchiveName(std::string_view text, const Environment& environment) {
  if (text.empty()) throw ArchiveError(FaultKind::Refused, "an archive name cannot be empty");
  // The two words are matched whole and before anything is taken as a path. A file really called
  // "off" can still be named as "./off".
  if (text == kOff) return ArchiveName{ArchiveKind::Off, {}};
  if (text == kDefault) return ArchiveName{ArchiveKind::SqliteFile, DefaultArchiveFile(environment)};
  for (const std::string_view scheme : kPostgresqlSchemes) {
    if (!text.starts_with(scheme)) continue;
    // Not echoed: the message must not carry the password it refuses.
    if (HoldsPassword(text.substr(scheme.size())))
      throw ArchiveError(FaultKind::BadName, std::string(kPasswordRefused));
    return ArchiveName{ArchiveKind::Postgresql, std::string(text)};
  }
  return ArchiveName{ArchiveKind::SqliteFile, std::string(text)};
}

std::string DefaultArchiveFile(const Environment& environment) {
  return BaseFolder(environment, "XDG_DATA_HOME", ".local/share") + "/" + std::string(kFolderName) + "/" +
         std::string(kArchiveFileName);
}

std::string ConfigFile(const Environment& environment) {
  return BaseFolder(environment, "XDG_CONFIG_HOME", ".config") + "/" + std::string(kFolderName) + "/" +
         std::string(kConfigFileName);
}

std::optional<std::string> ConfiguredArchive(const Environment& environment) {
  const std::string path = ConfigFile(environment);
  // With O_NOFOLLOW a symbolic link in the last part of the path makes the open fail, and the file
  // is then refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    // Only a missing file means that nothing is configured. Any other failure is raised, so that a
    // file the user wrote is not silently passed over for the fallback.
    if (errno == ENOENT) return std::nullopt;
    throw ArchiveError(FaultKind::Refused, path + ": cannot be read");
  }
  struct stat status {};
  // The status is asked of the open descriptor, not of the path, so the file that is checked is
  // the file that is read even if the path is replaced meanwhile.
  const bool statusRead = ::fstat(fd, &status) == 0;
  std::string content;
  if (statusRead && S_ISREG(status.st_mode) && (status.st_mode & kWritableByOthers) == 0) {
    content.resize(kLongestConfigFile);
    const ssize_t length = ::read(fd, content.data(), content.size());
    content.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  }
  ::close(fd);
  // The refusals wait until the descriptor is closed, so neither of them leaks it.
  if (!statusRead || !S_ISREG(status.st_mode))
    throw ArchiveError(FaultKind::Refused, path + ": not a regular file");
  if ((status.st_mode & kWritableByOthers) != 0) {
    throw ArchiveError(FaultKind::Refused, path + ": others can write it, so it is not used");
  }
  std::optional<std::string> named;
  std::istringstream lines(content);
  for (std::string line; std::getline(lines, line);) {
    const std::string_view text = Trimmed(line);
    if (text.empty() || text.starts_with('#')) continue;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || Trimmed(text.substr(0, equals)) != kArchiveKey) continue;
    // A later line replaces an earlier one, so the last `archive` line counts. The split is at the
    // first equals sign, which keeps those inside a URI's parameters. A line with nothing after
    // the sign gives an empty name, which ParseArchiveName refuses.
    named = std::string(Trimmed(text.substr(equals + 1)));
  }
  return named;
}

ArchiveName ChooseArchive(const std::optional<std::string>& option, std::string_view fallback,
                          const Environment& environment) {
  // An option given as an empty string is not skipped but refused by ParseArchiveName, while an
  // empty environment variable counts as not set.
  if (option) return ParseArchiveName(*option, environment);
  if (auto variable = environment(kArchiveVariable.data()); variable && !variable->empty()) {
    return ParseArchiveName(*variable, environment);
  }
  if (auto configured = ConfiguredArchive(environment)) return ParseArchiveName(*configured, environment);
  return ParseArchiveName(fallback, environment);
}

}  // namespace archive
