#pragma once
// What the archive asks of a database back end: statements with bound parameters, write
// transactions, an integrity check, a backup and a lock. SQLite and PostgreSQL each give it in a
// loadable module (see archive/backend_abi); the archive's own logic is written once above it.
// Every failure is an ArchiveError.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

// Where the schema's text differs, it is chosen by this.
enum class Dialect { Sqlite, Postgresql };

// Commands that only read want an archive that is there; those that record make it when missing.
enum class OpenMode { MustExist, CreateIfMissing };

class Statement {
 public:
  virtual ~Statement() = default;
  // Parameters are numbered from 1, as `?` appear in the statement's text.
  virtual void BindNull(int index) = 0;
  virtual void BindInteger(int index, std::int64_t value) = 0;
  virtual void BindText(int index, std::string_view value) = 0;
  virtual void BindBlob(int index, std::string_view value) = 0;
  // Runs the statement up to its next row: true when a row is there to be read.
  virtual bool Step() = 0;
  // Ready to run again from the start, every parameter unbound.
  virtual void Reset() = 0;
  // Columns of the current row, numbered from 0; a text or blob stays valid until the next Step or
  // Reset.
  virtual bool IsNull(int column) const = 0;
  virtual std::int64_t Integer(int column) const = 0;
  virtual std::string_view Text(int column) const = 0;
  virtual std::string_view Blob(int column) const = 0;
};

// Held until destroyed.
class Lock {
 public:
  virtual ~Lock() = default;
};

class Connection {
 public:
  virtual ~Connection() = default;
  virtual Dialect SqlDialect() const = 0;
  // The archive as messages name it: the file, or the server and database (never a credential).
  virtual const std::string& Name() const = 0;
  virtual std::unique_ptr<Statement> Prepare(std::string_view sql) = 0;
  // Statements without parameters, run one after another (schema changes, settings).
  virtual void Execute(std::string_view sql) = 0;
  // A transaction that writes: it waits for other writers first, up to the busy time-out, so that
  // what it reads inside stays true until it commits.
  virtual void BeginWrite() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() noexcept = 0;
  // What the database's own consistency check finds wrong; empty when nothing.
  virtual std::vector<std::string> IntegrityProblems() = 0;
  // A copy of the whole archive, taken while others may go on writing, into a new file that only
  // its owner can read.
  virtual void Backup(const std::string& file) = 0;
  // The lock named `purpose`, shared by every process on the archive; null when another holds it.
  virtual std::unique_ptr<Lock> TryLock(std::string_view purpose) = 0;
};

}  // namespace archive
