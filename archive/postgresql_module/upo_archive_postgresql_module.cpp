// The PostgreSQL back end as a loadable module: its one exported function hands out the table of
// entry points (see archive/backend_abi/backend_abi.h).

#include <type_traits>

#include "archive/backend_abi/exported_backend.h"
#include "archive/postgresql/postgresql_connection.h"

extern "C" __attribute__((visibility("default"))) const archive::backend_abi::Backend*
upo_archive_backend_v1() {
  static_assert(std::is_same_v<decltype(&upo_archive_backend_v1), archive::backend_abi::BackendEntry>);
  return archive::backend_abi::ExportedBackend(&archive::postgresql::OpenPostgresqlArchive);
}
