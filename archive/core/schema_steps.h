#pragma once
// The archive's schema, as the steps that build it from nothing: step N takes an archive of
// version N-1 to version N. A step is never changed once released; a change is a new step.

#include <span>
#include <string_view>

#include "archive/core/database.h"

namespace archive {

struct SchemaStep {
  int toVersion;
  std::string_view sqlite;
  std::string_view postgresql;

  std::string_view For(Dialect dialect) const { return dialect == Dialect::Sqlite ? sqlite : postgresql; }
};

// Every released step, in order.
std::span<const SchemaStep> ReleasedSchemaSteps();

}  // namespace archive
