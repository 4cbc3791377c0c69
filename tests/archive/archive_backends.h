#pragma once
// The back ends the archive's behaviour is checked on: each opens the archive of a test's folder,
// making it on first use, so that processes naming the same folder share one archive. The same
// table of tests runs on every one.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/core/archive.h"
#include "archive/core/database.h"

namespace archivetest {

struct BackendFactory {
  std::string name;
  // The archive's connection, its file (or database) named by `folder`.
  std::function<std::unique_ptr<archive::Connection>(const std::string& folder)> open;
  // Why the back end cannot be tested in this run (no server started); none when it can.
  std::function<std::optional<std::string>()> unavailable = [] { return std::nullopt; };
};

// SQLite linked in, SQLite through its loadable module, and PostgreSQL through its module on the
// test server.
std::vector<BackendFactory> Backends();

}  // namespace archivetest
