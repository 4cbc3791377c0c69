#include "archive/postgresql/connection_settings.h"

#include <libpq-fe.h>

#include <algorithm>
#include <map>

#include "archive/core/archive_error.h"
#include "archive/core/archive_name.h"
#include "archive/postgresql/pg_handles.h"

namespace archive::postgresql {
namespace {

constexpr std::string_view kLoopbackPrefix = "127.";
constexpr std::string_view kLoopbackNames[] = {"localhost", "::1"};
constexpr std::string_view kApplicationName = "requestupo";

// Keeps empty parts, so that positions in the two lists still match: "a,,b" gives "a", "" and "b".
// An empty list gives one empty part, which stands for the default socket.
std::vector<std::string_view> Split(std::string_view list) {
  std::vector<std::string_view> parts;
  // Bounded: each turn takes one comma or ends.
  for (;;) {
    const std::size_t comma = list.find(',');
    parts.push_back(list.substr(0, comma));
    if (comma == std::string_view::npos) return parts;
    list.remove_prefix(comma + 1);
  }
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

bool IsLocalHost(std::string_view host) {
  if (host.empty() || host.starts_with('/') || host.starts_with('@') || host.starts_with(kLoopbackPrefix))
    return true;
  return std::ranges::any_of(kLoopbackNames,
                             [&](std::string_view name) { return EqualIgnoringCase(host, name); });
}

void CheckTransport(std::string_view hosts, std::string_view hostaddrs, std::string_view sslmode) {
  const std::vector<std::string_view> names = Split(hosts);
  const std::vector<std::string_view> addresses = Split(hostaddrs);
  for (std::size_t i = 0; i < std::max(names.size(), addresses.size()); ++i) {
    const std::string_view name = i < names.size() ? names[i] : std::string_view();
    const std::string_view address = i < addresses.size() ? addresses[i] : std::string_view();
    const std::string_view reached = address.empty() ? name : address;
    if (IsLocalHost(reached) || sslmode == kVerifyFull) continue;
    throw ArchiveError(
        FaultKind::Refused,
        std::string(reached) + ": a server on another machine is reached only with sslmode=" +
            std::string(kVerifyFull) + ", which checks its certificate and its name (this name asks for " +
            (sslmode.empty() ? std::string("no mode") : "sslmode=" + std::string(sslmode)) + ")");
  }
}

Keywords ConnectionKeywords(std::string_view uri, const std::optional<std::string>& environmentHost,
                            const std::optional<std::string>& environmentMode) {
  char* failure = nullptr;
  const OptionsPtr options(PQconninfoParse(std::string(uri).c_str(), &failure));
  // libpq's reason may quote the part it could not read, which may hold a password.
  PQfreemem(failure);
  if (!options) {
    throw ArchiveError(FaultKind::Refused, "the postgresql:// archive name is not a URI libpq can read");
  }
  std::map<std::string, std::string> given;
  for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
    // An empty value counts as not given, so "?sslmode=" leaves the mode to the environment or to
    // the rule below.
    if (option->val != nullptr && option->val[0] != '\0') given[option->keyword] = option->val;
  }
  // libpq puts a password from the user part and one from "?password=" under this same keyword, so
  // one look finds both.
  if (given.contains("password")) throw ArchiveError(FaultKind::BadName, std::string(kPasswordRefused));

  const std::string hosts = given.contains("host") ? given["host"] : environmentHost.value_or("");
  const std::string addresses = given.contains("hostaddr") ? given["hostaddr"] : "";
  if (!given.contains("sslmode") && environmentMode) given["sslmode"] = *environmentMode;
  if (!given.contains("sslmode")) {
    try {
      // Asked with no mode, this throws exactly when some host is not local. Such a URI gets
      // verify-full and passes the second check, while one that says sslmode=require skips this
      // block and is refused there.
      CheckTransport(hosts, addresses, "");
    } catch (const ArchiveError&) {
      // Forced rather than refused: libpq's own default, prefer, would verify nothing.
      given["sslmode"] = std::string(kVerifyFull);
    }
  }
  CheckTransport(hosts, addresses, given.contains("sslmode") ? given["sslmode"] : "");
  if (!given.contains("connect_timeout")) given["connect_timeout"] = std::to_string(kConnectTimeout.count());
  // A name set in the URI is kept, and libpq turns to this one only when no application_name is
  // given.
  given.try_emplace("fallback_application_name", kApplicationName);
  return Keywords(given.begin(), given.end());
}

}  // namespace archive::postgresql
