#pragma once
// The back ends the archive's behaviour is checked on: each opens a fresh archive in a test's
// folder. The same table of tests runs on every one.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/core/archive.h"
#include "archive/core/database.h"

namespace archivetest {

struct BackendFactory {
  std::string name;
  // A new archive's connection, its file (or database) inside `folder`.
  std::function<std::unique_ptr<archive::Connection>(const std::string& folder)> open;
};

// SQLite linked in, and SQLite through its loadable module.
std::vector<BackendFactory> Backends();

}  // namespace archivetest
