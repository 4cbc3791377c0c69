#pragma once
// A database back end as a loadable module: where each lies and the table of C entry points
// through which archive::Connection crosses into it. No exception crosses an entry point: each
// failure comes back as a status and a Fault.

#include <cstddef>
#include <cstdint>

namespace archive::backend_abi {

// From the folder of the program that loads it; the build tree keeps the installed layout.
inline constexpr char kSqlitePathFromProgramFolder[] = "../lib/requestupo/upo-archive-sqlite.so";
inline constexpr char kPostgresqlPathFromProgramFolder[] = "../lib/requestupo/upo-archive-postgresql.so";
// The version in the name keeps a module of another build from being called with other arguments.
inline constexpr char kBackendEntryName[] = "upo_archive_backend_v1";

inline constexpr std::size_t kTextCapacity = 1024;

// An archive::ArchiveError in C terms: its FaultKind as a number, its message cut to fit.
struct Fault {
  int kind;
  char text[kTextCapacity];
};

inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kRow = 2;  // step: a row is there to be read

struct Connection;
struct Statement;
struct Lock;

using ProblemSink = void (*)(void* context, const char* problem, std::size_t size);

// Every function that can fail returns kDone (or kRow) or kFailed and fills `fault`; the others
// cannot fail. Texts and blobs are given with their size: they may hold zero bytes.
struct Backend {
  // `openMode`: an archive::OpenMode as a number. Null on failure.
  Connection* (*open)(const char* target, int openMode, Fault* fault);
  void (*close)(Connection* connection);
  int (*dialect)(const Connection* connection);  // an archive::Dialect as a number
  const char* (*name)(const Connection* connection);
  Statement* (*prepare)(Connection* connection, const char* sql, std::size_t size, Fault* fault);
  void (*finalize)(Statement* statement);
  int (*bindNull)(Statement* statement, int index, Fault* fault);
  int (*bindInteger)(Statement* statement, int index, std::int64_t value, Fault* fault);
  int (*bindText)(Statement* statement, int index, const char* text, std::size_t size, Fault* fault);
  int (*bindBlob)(Statement* statement, int index, const char* bytes, std::size_t size, Fault* fault);
  int (*step)(Statement* statement, Fault* fault);
  void (*reset)(Statement* statement);
  int (*isNull)(const Statement* statement, int column);
  std::int64_t (*integer)(const Statement* statement, int column);
  void (*text)(const Statement* statement, int column, const char** text, std::size_t* size);
  void (*blob)(const Statement* statement, int column, const char** bytes, std::size_t* size);
  int (*execute)(Connection* connection, const char* sql, std::size_t size, Fault* fault);
  int (*beginWrite)(Connection* connection, Fault* fault);
  int (*commit)(Connection* connection, Fault* fault);
  void (*rollback)(Connection* connection);
  int (*integrityProblems)(Connection* connection, ProblemSink sink, void* context, Fault* fault);
  int (*backup)(Connection* connection, const char* file, Fault* fault);
  // `*lock` null after kDone: another holds it.
  int (*tryLock)(Connection* connection, const char* purpose, Lock** lock, Fault* fault);
  void (*unlock)(Lock* lock);
};

using BackendEntry = const Backend* (*)();

}  // namespace archive::backend_abi
