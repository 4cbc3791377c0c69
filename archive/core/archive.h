#pragma once
// An open archive: its connection, with the schema brought up to date when it was opened.

#include <memory>
#include <span>
#include <string>

#include "archive/core/database.h"
#include "archive/core/schema_steps.h"

namespace archive {

class Archive {
 public:
  // Brings the schema up to the last of `steps`, each step and its version in one transaction
  // (the SQLite file backed up first, when it held an archive already); openers at the same time
  // take turns. An archive of a later version is refused and left as it is. Raises ArchiveError.
  explicit Archive(std::unique_ptr<Connection> connection,
                   std::span<const SchemaStep> steps = ReleasedSchemaSteps());

  Connection& Db() { return *connection_; }
  const std::string& Name() const { return connection_->Name(); }
  int SchemaVersion();

 private:
  std::unique_ptr<Connection> connection_;
};

}  // namespace archive
