#pragma once
// The exporting half of the back-end module interface: a module hands out the table of entry
// points that serve its archive::Connection.

#include <memory>
#include <string>

#include "archive/backend_abi/backend_abi.h"
#include "archive/core/database.h"

namespace archive::backend_abi {

using ConnectionOpener = std::unique_ptr<archive::Connection> (*)(const std::string& target, OpenMode mode);

// The entry points over the connections `open` makes; one opener a module.
const Backend* ExportedBackend(ConnectionOpener open);

}  // namespace archive::backend_abi
