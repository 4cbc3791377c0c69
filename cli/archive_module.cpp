/*
 * Opens an archive through a back end loaded at run time and presents it as the archive's
 * Connection, Statement and Lock interfaces. OpenArchiveConnection chooses the module by the
 * archive's kind, gets a table of functions from its entry point and opens the target; the
 * wrappers then forward their work through that table. Connections hand their share of the module
 * to the statements and locks they create, so it stays loaded until the last of them is gone.
 * Calls that can fail fill a Fault, which is turned into an ArchiveError on this side of the
 * boundary.
 */
#include "cli/archive_module.h"

#include <string_view>

#include "archive/backend_abi/backend_abi.h"
#include "archive/core/archive_error.h"
#include "cli/loadable_module.h"

namespace cli {
namespace {

namespace abi = archive::backend_abi;
using archive::ArchiveError;

constexpr std::string_view kSqliteWhat = "the archive's SQLite back end";
constexpr std::string_view kPostgresqlWhat = "the archive's PostgreSQL back end";

// The module stays loaded while any connection, statement or lock of it is alive.
struct LoadedBackend {
  LoadableModule module;
  // Comes from the module's entry function, so it is used only while the module beside it is held.
  const abi::Backend* table;
};
using SharedBackend = std::shared_ptr<const LoadedBackend>;

// Only kFailed throws; other statuses, such as kRow, pass through for the caller to interpret. The
// fault's kind crosses the boundary as a number and is cast, so both sides must number FaultKind
// alike.
void Check(int status, const abi::Fault& fault) {
  if (status == abi::kFailed) throw ArchiveError(static_cast<archive::FaultKind>(fault.kind), fault.text);
}

// Owns the back end's statement and finalizes it once, hence no copying. The destructor body runs
// before backend_ is released, so the module is still loaded when finalize is called.
class LoadedStatement final : public archive::Statement {
 public:
  LoadedStatement(SharedBackend backend, abi::Statement* statement)
      : backend_(std::move(backend)), statement_(statement) {}
  ~LoadedStatement() override { backend_->table->finalize(statement_); }
  LoadedStatement(const LoadedStatement&) = delete;
  LoadedStatement& operator=(const LoadedStatement&) = delete;

  void BindNull(int index) override { Check(Table().bindNull(statement_, index, &fault_), fault_); }
  void BindInteger(int index, std::int64_t value) override {
    Check(Table().bindInteger(statement_, index, value, &fault_), fault_);
  }
  void BindText(int index, std::string_view value) override {
    Check(Table().bindText(statement_, index, value.data(), value.size(), &fault_), fault_);
  }
  void BindBlob(int index, std::string_view value) override {
    Check(Table().bindBlob(statement_, index, value.data(), value.size(), &fault_), fault_);
  }
  bool Step() override {
    const int status = Table().step(statement_, &fault_);
    // Failure is thrown first, so false means only that the step succeeded without a row to read.
    Check(status, fault_);
    return status == abi::kRow;
  }
  void Reset() override { Table().reset(statement_); }
  bool IsNull(int column) const override { return Table().isNull(statement_, column) != 0; }
  std::int64_t Integer(int column) const override { return Table().integer(statement_, column); }
  // The view points at memory the back end supplies and copies nothing. Starting from null and
  // zero, it is empty if the call leaves both outputs alone.
  std::string_view Text(int column) const override {
    const char* text = nullptr;
    std::size_t size = 0;
    Table().text(statement_, column, &text, &size);
    return std::string_view(text, size);
  }
  std::string_view Blob(int column) const override {
    const char* bytes = nullptr;
    std::size_t size = 0;
    Table().blob(statement_, column, &bytes, &size);
    return std::string_view(bytes, size);
  }

 private:
  const abi::Backend& Table() const { return *backend_->table; }

  SharedBackend backend_;
  abi::Statement* statement_;
  // Shared by the calls on this statement, so it is checked right after the call that may have
  // filled it.
  abi::Fault fault_{};
};

// Holding the object is holding the lock: destroying it unlocks, while its share of the module
// still keeps the code loaded.
class LoadedLock final : public archive::Lock {
 public:
  LoadedLock(SharedBackend backend, abi::Lock* lock) : backend_(std::move(backend)), lock_(lock) {}
  ~LoadedLock() override { backend_->table->unlock(lock_); }
  LoadedLock(const LoadedLock&) = delete;
  LoadedLock& operator=(const LoadedLock&) = delete;

 private:
  SharedBackend backend_;
  abi::Lock* lock_;
};

class LoadedConnection final : public archive::Connection {
 public:
  LoadedConnection(SharedBackend backend, abi::Connection* connection)
      : backend_(std::move(backend)), connection_(connection), name_(Table().name(connection)) {}
  ~LoadedConnection() override { Table().close(connection_); }
  LoadedConnection(const LoadedConnection&) = delete;
  LoadedConnection& operator=(const LoadedConnection&) = delete;

  archive::Dialect SqlDialect() const override {
    return static_cast<archive::Dialect>(Table().dialect(connection_));
  }
  const std::string& Name() const override { return name_; }
  std::unique_ptr<archive::Statement> Prepare(std::string_view sql) override {
    abi::Statement* statement = Table().prepare(connection_, sql.data(), sql.size(), &fault_);
    // A null statement is the failure signal here, as no status is returned, so kFailed is passed
    // to make Check throw.
    if (statement == nullptr) Check(abi::kFailed, fault_);
    return std::make_unique<LoadedStatement>(backend_, statement);
  }
  void Execute(std::string_view sql) override {
    Check(Table().execute(connection_, sql.data(), sql.size(), &fault_), fault_);
  }
  void BeginWrite() override { Check(Table().beginWrite(connection_, &fault_), fault_); }
  void Commit() override { Check(Table().commit(connection_, &fault_), fault_); }
  // No fault is collected, since a noexcept method could not throw it on.
  void Rollback() noexcept override { Table().rollback(connection_); }
  std::vector<std::string> IntegrityProblems() override {
    std::vector<std::string> problems;
    // A lambda without captures converts to the plain function pointer the table expects, so the
    // vector travels through the context argument. If the call fails, Check throws and the
    // problems gathered so far are dropped.
    const abi::ProblemSink collect = [](void* context, const char* problem, std::size_t size) {
      static_cast<std::vector<std::string>*>(context)->emplace_back(problem, size);
    };
    Check(Table().integrityProblems(connection_, collect, &problems, &fault_), fault_);
    return problems;
  }
  void Backup(const std::string& file) override {
    Check(Table().backup(connection_, file.c_str(), &fault_), fault_);
  }
  // There are three outcomes: a lock, a null pointer when the call succeeds without granting one,
  // and an exception on failure. The temporary string supplies the terminating zero that a
  // string_view need not have, and lives until tryLock returns.
  std::unique_ptr<archive::Lock> TryLock(std::string_view purpose) override {
    abi::Lock* lock = nullptr;
    Check(Table().tryLock(connection_, std::string(purpose).c_str(), &lock, &fault_), fault_);
    if (lock == nullptr) return nullptr;
    return std::make_unique<LoadedLock>(backend_, lock);
  }

 private:
  const abi::Backend& Table() const { return *backend_->table; }

  // Must stay declared before name_, whose initializer calls Table() and so reads this member.
  SharedBackend backend_;
  abi::Connection* connection_;
  std::string name_;
  abi::Fault fault_{};
};

// Only the back end an archive name asks for is loaded: an SQLite user needs no libpq.
SharedBackend LoadBackend(archive::ArchiveKind kind) {
  // Any kind other than Postgresql selects SQLite; Off never gets here because
  // OpenArchiveConnection refuses it first.
  const bool postgresql = kind == archive::ArchiveKind::Postgresql;
  LoadableModule module(
      postgresql ? kPostgresqlWhat : kSqliteWhat,
      postgresql ? abi::kPostgresqlPathFromProgramFolder : abi::kSqlitePathFromProgramFolder);
  const auto entry = module.Find<abi::BackendEntry>(abi::kBackendEntryName);
  // Braced initializers run left to right, so the module has moved into its new holder before
  // entry() is called; it remains loaded throughout.
  return std::make_shared<const LoadedBackend>(LoadedBackend{std::move(module), entry()});
}

}  // namespace

std::unique_ptr<archive::Connection> OpenArchiveConnection(const archive::ArchiveName& name,
                                                           archive::OpenMode mode) {
  if (name.kind == archive::ArchiveKind::Off)
    throw ArchiveError(archive::FaultKind::Refused, "no archive named");
  const SharedBackend backend = LoadBackend(name.kind);
  // A local fault serves here because the connection object with its own does not exist yet.
  abi::Fault fault{};
  abi::Connection* connection = backend->table->open(name.target.c_str(), static_cast<int>(mode), &fault);
  if (connection == nullptr) Check(abi::kFailed, fault);
  return std::make_unique<LoadedConnection>(backend, connection);
}

}  // namespace cli
