#include "archive/core/archive.h"

#include <filesystem>

#include "archive/core/archive_error.h"
#include "archive/core/archive_texts.h"
#include "archive/core/archive_time.h"
#include "archive/core/bound_values.h"
#include "archive/core/text_fill.h"

namespace archive {
namespace {

struct DialectQueries {
  // The tables there are, and whether the version's table is among them: in one statement, so
  // both are read at one moment while another opener may be making the archive.
  std::string_view countTables;
};

constexpr DialectQueries kSqliteQueries{
    "SELECT count(*), coalesce(sum(name = 'archive_schema'), 0) FROM sqlite_master WHERE type = 'table'"};

constexpr DialectQueries kPostgresqlQueries{
    "SELECT count(*), count(*) FILTER (WHERE tablename = 'archive_schema') FROM pg_tables "
    "WHERE schemaname = current_schema()"};

const DialectQueries& QueriesFor(Dialect dialect) {
  return dialect == Dialect::Sqlite ? kSqliteQueries : kPostgresqlQueries;
}

// 0 for a database without any table: a new archive.
int ReadVersion(Connection& db) {
  const std::unique_ptr<Statement> tables = db.Prepare(QueriesFor(db.SqlDialect()).countTables);
  tables->Step();
  const std::int64_t tableCount = tables->Integer(0);
  const bool hasSchemaTable = tables->Integer(1) != 0;
  tables->Reset();
  if (!hasSchemaTable) {
    if (tableCount != 0) {
      throw ArchiveError(FaultKind::NotAnArchive, db.Name() + " " + std::string(texts::kNotAnArchive));
    }
    return 0;
  }
  const std::unique_ptr<Statement> version = db.Prepare("SELECT version FROM archive_schema");
  if (!version->Step())
    throw ArchiveError(FaultKind::Corrupt, db.Name() + " " + std::string(texts::kNotAnArchive));
  return static_cast<int>(version->Integer(0));
}

// Beside the archive, named after the version it keeps; never over an earlier one.
std::string BackupFileFor(const std::string& archiveFile, int version) {
  const std::string stamp = IsoUtc(ToMillis(std::chrono::system_clock::now()));
  std::string name = archiveFile + ".v" + std::to_string(version) + "-" + stamp + ".backup";
  std::erase(name, ':');
  return name;
}

void RunStep(Connection& db, const SchemaStep& step) {
  db.Execute(step.For(db.SqlDialect()));
  std::unique_ptr<Statement> bump = db.Prepare("UPDATE archive_schema SET version = ?");
  Bound(*bump, step.toVersion).Step();
}

}  // namespace

Archive::Archive(std::unique_ptr<Connection> connection, std::span<const SchemaStep> steps)
    : connection_(std::move(connection)) {
  Connection& db = *connection_;
  const int latest = steps.empty() ? 0 : steps.back().toVersion;
  // Only an archive that held something when it was opened is backed up: a new one that takes
  // several steps in a row has nothing to lose.
  bool backedUp = ReadVersion(db) == 0;
  for (const SchemaStep& step : steps) {
    const int found = ReadVersion(db);
    if (found > latest) {
      throw NewerArchiveError(db.Name() + " " +
                              Filled(texts::kNewerArchive, std::to_string(found), std::to_string(latest)));
    }
    if (found >= step.toVersion) continue;
    if (found > 0 && !backedUp && db.SqlDialect() == Dialect::Sqlite) {
      db.Backup(BackupFileFor(db.Name(), found));
      backedUp = true;
    }
    db.BeginWrite();
    try {
      // Another opener may have taken this step while this one waited for the write lock.
      if (ReadVersion(db) == step.toVersion - 1) RunStep(db, step);
      db.Commit();
    } catch (const ArchiveError& error) {
      db.Rollback();
      throw ArchiveError(
          error.Kind(),
          db.Name() + " " + Filled(texts::kMigrationFailed, std::to_string(step.toVersion)) + error.what());
    } catch (...) {
      db.Rollback();
      throw;
    }
  }
  const int found = ReadVersion(db);
  if (found > latest) {
    throw NewerArchiveError(db.Name() + " " +
                            Filled(texts::kNewerArchive, std::to_string(found), std::to_string(latest)));
  }
}

int Archive::SchemaVersion() { return ReadVersion(*connection_); }

}  // namespace archive
