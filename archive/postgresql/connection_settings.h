#pragma once
// What a postgresql:// archive name asks of libpq, checked before anything reaches the network:
// no password in the name, TLS that verifies the server for any host that is not this machine,
// and the archive's own time-outs.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace archive::postgresql {

using namespace std::chrono_literals;

// How long opening waits for the server to answer.
inline constexpr std::chrono::seconds kConnectTimeout = 10s;
// How long one statement may run; a purge's VACUUM FULL of a large archive is the longest.
inline constexpr std::chrono::milliseconds kStatementTimeout = 10min;
// How long a writer waits for another, as long as the SQLite archive's busy time-out.
inline constexpr std::chrono::milliseconds kLockTimeout = 10s;
// The only mode that checks both the server's certificate and its name.
inline constexpr std::string_view kVerifyFull = "verify-full";

using Keywords = std::vector<std::pair<std::string, std::string>>;

// A host as libpq reads it (a name, an address, a socket folder, or empty for the default
// socket): whether the connection stays on this machine.
bool IsLocalHost(std::string_view host);

// The keywords to connect with: the URI expanded by libpq, `sslmode=verify-full` added when a
// host that is not local is named without a mode, and connect_timeout when the URI sets none.
// `environmentHost` and `environmentMode` are PGHOST and PGSSLMODE, which libpq reads for what the
// URI leaves out. Raises ArchiveError (FaultKind::BadName) for a URI holding a password,
// (Refused) for a weaker mode towards a host that is not local, and for a URI libpq cannot read;
// no message echoes the URI.
Keywords ConnectionKeywords(std::string_view uri, const std::optional<std::string>& environmentHost,
                            const std::optional<std::string>& environmentMode);

// Raises ArchiveError (Refused) when any of `hosts` (libpq's comma-separated list) is not local
// and `sslmode` is not verify-full. `hostaddr`, when set, is where libpq really connects.
void CheckTransport(std::string_view hosts, std::string_view hostaddrs, std::string_view sslmode);

}  // namespace archive::postgresql
