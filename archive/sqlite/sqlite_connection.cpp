/*
 * Opens an SQLite archive and carries statements, transactions, backups and locks over to the
 * SQLite C API. OpenSqliteArchive prepares and checks the path, opens the database, sets it up if
 * it is empty and returns a connection, whose Prepare hands out statements that use the same
 * database handle. SQLite result codes other than success go through Raise, which turns them into
 * an ArchiveError with a fault kind and a message naming the file. The busy time-out is set before
 * the first SQL runs, so later statements wait for other writers.
 */
#include "archive/sqlite/sqlite_connection.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "archive/core/archive_error.h"
#include "archive/sqlite/archive_file.h"
#include "archive/sqlite/network_file_system.h"
#include "archive/sqlite/sqlite_handles.h"
#include "foundation/unique_fd.h"

namespace archive::sqlite {
namespace {

constexpr mode_t kLockFileMode = S_IRUSR | S_IWUSR;
// A backup copies this many pages at a time, letting writers in between.
constexpr int kBackupPagesAtOnce = 256;
constexpr auto kBackupPause = 10ms;
constexpr int kBackupRetries = 1000;
constexpr auto kSetUpPause = 10ms;

// The low byte of an extended result code is its primary code, so the mask lets one case cover a
// whole family: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, SQLITE_BUSY.
FaultKind KindOf(int code) {
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return FaultKind::Busy;
    case SQLITE_CORRUPT:
      return FaultKind::Corrupt;
    case SQLITE_NOTADB:
      return FaultKind::NotAnArchive;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return FaultKind::CannotOpen;
    case SQLITE_READONLY:
      return FaultKind::ReadOnly;
    case SQLITE_FULL:
      return FaultKind::Full;
    case SQLITE_CONSTRAINT:
      return FaultKind::Constraint;
    default:
      return FaultKind::Other;
  }
}

// Three frequent faults get fixed wording; the rest use the connection's last message, or SQLite's
// general text for the code when there is no handle. The message belongs to the latest call on db,
// so no other call on it may come between the failure and this one.
std::string Explained(int code, sqlite3* db) {
  if ((code & 0xFF) == SQLITE_BUSY) return "locked by another program for too long";
  if ((code & 0xFF) == SQLITE_NOTADB) return "not an archive (the file is no SQLite database)";
  if ((code & 0xFF) == SQLITE_CORRUPT) return "the file is damaged (corrupted)";
  return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
}

[[noreturn]] void Raise(const std::string& file, int code, sqlite3* db) {
  throw ArchiveError(KindOf(code), file + ": " + Explained(code, db));
}

class SqliteStatement final : public Statement {
 public:
  SqliteStatement(StatementPtr statement, sqlite3* db, std::string file)
      : statement_(std::move(statement)), db_(db), file_(std::move(file)) {}

  void BindNull(int index) override { Check(sqlite3_bind_null(statement_.get(), index)); }
  void BindInteger(int index, std::int64_t value) override {
    Check(sqlite3_bind_int64(statement_.get(), index, value));
  }
  void BindText(int index, std::string_view value) override {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's view need not
    // live until Step.
    Check(sqlite3_bind_text64(statement_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
  }
  void BindBlob(int index, std::string_view value) override {
    Check(sqlite3_bind_blob64(statement_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT));
  }
  bool Step() override {
    const int code = sqlite3_step(statement_.get());
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // Ends the failed run so that the statement can be used again; the reset reports the step's
    // error once more, so Raise still finds its message.
    sqlite3_reset(statement_.get());
    Raise(file_, code, db_);
  }
  void Reset() override {
    // Resetting keeps the bound values, so they are cleared separately; a parameter not bound
    // again then reads as NULL instead of the previous run's value. The reset's result only
    // repeats an error that Step has already raised.
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
  }
  bool IsNull(int column) const override {
    return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
  }
  std::int64_t Integer(int column) const override { return sqlite3_column_int64(statement_.get(), column); }
  std::string_view Text(int column) const override {
    // The text is fetched before its size because the fetch may convert the value and so change
    // its length. The view points into SQLite's memory and ends with the next Step, Reset or the
    // statement's destruction, so a caller that needs it longer must copy it.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column));
    return text != nullptr ? std::string_view(text, size) : std::string_view();
  }
  std::string_view Blob(int column) const override {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_.get(), column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column));
    return bytes != nullptr ? std::string_view(bytes, size) : std::string_view();
  }

 private:
  void Check(int code) const {
    if (code != SQLITE_OK) Raise(file_, code, db_);
  }

  StatementPtr statement_;
  // Borrowed from the connection, for error messages; the connection must outlive the statement's
  // use.
  sqlite3* db_;
  std::string file_;
};

// Held by an open descriptor: the lock goes when the descriptor closes, so also when its process
// dies.
class FileLock final : public Lock {
 public:
  explicit FileLock(base::UniqueFd fd) : fd_(std::move(fd)) {}

 private:
  base::UniqueFd fd_;
};

class SqliteConnection final : public Connection {
 public:
  SqliteConnection(std::string file, DatabasePtr db) : file_(std::move(file)), db_(std::move(db)) {}

  Dialect SqlDialect() const override { return Dialect::Sqlite; }
  const std::string& Name() const override { return file_; }

  std::unique_ptr<Statement> Prepare(std::string_view sql) override {
    sqlite3_stmt* made = nullptr;
    const int code = sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &made, nullptr);
    StatementPtr statement(made);
    if (code != SQLITE_OK) Raise(file_, code, db_.get());
    return std::make_unique<SqliteStatement>(std::move(statement), db_.get(), file_);
  }

  void Execute(std::string_view sql) override {
    // sqlite3_exec reads up to a terminating zero, which a string_view does not promise, hence the
    // copy.
    const std::string text(sql);
    const int code = sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) Raise(file_, code, db_.get());
  }

  // Takes the write lock at once, so waiting for another writer happens here and not at the first
  // change, where a transaction that had begun by reading could fail with busy without waiting.
  void BeginWrite() override { Execute("BEGIN IMMEDIATE"); }

  void Commit() override {
    // A statement left on a row would keep its snapshot past the commit.
    for (sqlite3_stmt* statement = sqlite3_next_stmt(db_.get(), nullptr); statement != nullptr;
         statement = sqlite3_next_stmt(db_.get(), statement)) {
      if (sqlite3_stmt_busy(statement) != 0) sqlite3_reset(statement);
    }
    Execute("COMMIT");
  }

  void Rollback() noexcept override {
    // Autocommit is off only inside a transaction, so this does nothing when none was begun or
    // SQLite has already rolled it back. The result is dropped because a noexcept method cannot
    // raise it.
    if (sqlite3_get_autocommit(db_.get()) == 0)
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }

  // A sound database yields the single row "ok", which is skipped, so an empty result means no
  // problem was found.
  std::vector<std::string> IntegrityProblems() override {
    std::vector<std::string> problems;
    const std::unique_ptr<Statement> check = Prepare("PRAGMA quick_check");
    while (check->Step()) {
      const std::string_view line = check->Text(0);
      if (line != "ok") problems.emplace_back(line);
    }
    return problems;
  }

  void Backup(const std::string& file) override {
    // Stands outside the try block: when something already has that name this throws before the
    // clean-up applies, so the existing file is not removed. Once it succeeds, the file is this
    // call's own to delete if copying fails.
    CreateCopyFile(file);
    try {
      CopyInto(file);
    } catch (...) {
      std::filesystem::remove(file);
      throw;
    }
  }

  std::unique_ptr<Lock> TryLock(std::string_view purpose) override {
    // For the archive "a.db" and the purpose "refresh" the path is "a.db.refresh.lock", so
    // different purposes do not block each other. The lock is on the open file and not on its
    // existence, so the file stays behind after release without holding anyone up.
    const std::string path = file_ + "." + std::string(purpose) + ".lock";
    base::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kLockFileMode));
    if (!fd.valid()) throw ArchiveError(FaultKind::CannotOpen, path + ": " + std::strerror(errno));
    // LOCK_NB returns at once instead of waiting, and a null result tells the caller that the lock
    // was not obtained. Each call opens the file anew, so a second attempt within the same process
    // is turned away as well.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return nullptr;
    return std::make_unique<FileLock>(std::move(fd));
  }

 private:
  void CopyInto(const std::string& file) {
    sqlite3* opened = nullptr;
    const int code =
        sqlite3_open_v2(file.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    // SQLite may hand back a handle even when opening fails; it is owned before the code is
    // checked, so it gets closed, and its message can be read.
    DatabasePtr copy(opened);
    if (code != SQLITE_OK) Raise(file, code, copy.get());
    BackupPtr backup(sqlite3_backup_init(copy.get(), "main", db_.get(), "main"));
    if (!backup) Raise(file, sqlite3_errcode(copy.get()), copy.get());
    // Bounded: a source that stays busy for every retry gives up.
    for (int retries = 0;;) {
      // Busy results are counted over the whole copy, as a successful step does not reset the
      // count. The thousandth one raises, so at most 999 pauses of 10 ms, just under 10 seconds,
      // are spent sleeping.
      const int step = sqlite3_backup_step(backup.get(), kBackupPagesAtOnce);
      if (step == SQLITE_DONE) break;
      if (step == SQLITE_OK) continue;
      if ((step == SQLITE_BUSY || step == SQLITE_LOCKED) && ++retries < kBackupRetries) {
        std::this_thread::sleep_for(kBackupPause);
        continue;
      }
      Raise(file, step, copy.get());
    }
    // Released from its owner so that finish runs once, here, where its result can still be
    // raised; a destructor would drop it.
    const int finished = sqlite3_backup_finish(backup.release());
    if (finished != SQLITE_OK) Raise(file, finished, copy.get());
  }

  std::string file_;
  DatabasePtr db_;
};

bool IsEmptyFile(const std::string& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 && status.st_size == 0;
}

// Two programs that make the archive at once may both find it empty. Changing the journal mode
// takes the file alone, and SQLite does not wait for that as it waits for a writer: so the later
// one waits here, up to the same time-out.
void SetUpNewFile(Connection& connection) {
  const auto giveUp = std::chrono::steady_clock::now() + kBusyTimeout;
  // Bounded by the time-out.
  for (;;) {
    try {
      // The page size comes first because it can no longer be changed once the database is in WAL
      // mode.
      connection.Execute("PRAGMA page_size = " + std::to_string(kNewArchivePageSize) +
                         "; PRAGMA journal_mode = WAL");
      return;
    } catch (const ArchiveError& error) {
      if (error.Kind() != FaultKind::Busy || std::chrono::steady_clock::now() >= giveUp) throw;
    }
    std::this_thread::sleep_for(kSetUpPause);
  }
}

}  // namespace

// The order matters: the folder must exist before its file system can be examined, and the file is
// created and checked before SQLite opens it. The connection is returned only after the last query
// has read the schema.
std::unique_ptr<Connection> OpenSqliteArchive(const std::string& file, OpenMode mode) {
  const std::filesystem::path path(file);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  if (mode == OpenMode::CreateIfMissing) MakeFolders(folder, file);
  RefuseNetworkFileSystem(folder, file);
  // False also when another program made the file first; opening then goes on as for an existing
  // archive, and the empty-file test below still sets it up if needed.
  const bool created = mode == OpenMode::CreateIfMissing && CreateArchiveFile(file);
  struct stat status {};
  if (!created && ::lstat(file.c_str(), &status) != 0 && errno == ENOENT) {
    throw ArchiveError(FaultKind::CannotOpen, file + ": no archive there");
  }
  CheckArchiveFile(file);

  sqlite3* opened = nullptr;
  // SQLITE_OPEN_CREATE is left out, so a file that vanished since the check is an error rather
  // than being made anew with SQLite's default mode.
  const int code = sqlite3_open_v2(
      file.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE, nullptr);
  DatabasePtr db(opened);
  if (code != SQLITE_OK) Raise(file, code, db.get());
  sqlite3_busy_timeout(db.get(), static_cast<int>(kBusyTimeout.count()));
  auto connection = std::make_unique<SqliteConnection>(file, std::move(db));
  // Both last with the file: set once, on a new archive.
  if (created || IsEmptyFile(file)) SetUpNewFile(*connection);
  // A checkpoint makes sure of the main file on disk (fsync, tens of milliseconds on a virtual disk);
  // every 40 MB of log rather than every 4 MB keeps that off most of a batch's commits.
  connection->Execute(
      "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL; PRAGMA temp_store = MEMORY; "
      "PRAGMA wal_autocheckpoint = 10000");
  // Reading the schema tells a database from any other file, and a damaged one.
  connection->Execute("SELECT count(*) FROM sqlite_master");
  return connection;
}

}  // namespace archive::sqlite
