#pragma once
// Owning handles for libpq objects; raw pointers from these never outlive their owner.

#include <libpq-fe.h>

#include "foundation/owned.h"

namespace archive::postgresql {

using ConnectionPtr = base::Owned<PGconn, PQfinish>;
using ResultPtr = base::Owned<PGresult, PQclear>;
using OptionsPtr = base::Owned<PQconninfoOption, PQconninfoFree>;

}  // namespace archive::postgresql
