/*
 * Puts a C-style table of function pointers in front of the C++ connection classes, so that a
 * module can be used through opaque pointers, plain integers and sized buffers. ExportedBackend
 * stores the opener and hands out the table; open then makes a Connection, prepare makes a
 * Statement from it, and tryLock a Lock. Entry points that take a Fault run their work through
 * Guarded, which turns an exception into a result code or a null pointer. What open, prepare and
 * tryLock hand out belongs to the caller until it goes back through close, finalize or unlock.
 */
#include "archive/backend_abi/exported_backend.h"

#include <exception>
#include <string_view>

#include "app/module_abi/cut_text.h"
#include "archive/core/archive_error.h"

// The three wrappers give the interface its own pointer types, each owning one C++ object.
// Deleting the wrapper destroys what it holds.
struct archive::backend_abi::Connection {
  std::unique_ptr<archive::Connection> held;
};
struct archive::backend_abi::Statement {
  std::unique_ptr<archive::Statement> held;
};
struct archive::backend_abi::Lock {
  std::unique_ptr<archive::Lock> held;
};

namespace archive::backend_abi {
namespace {

// Shared by the whole module and read at each open, so a second call of ExportedBackend changes
// the opener for tables already handed out.
ConnectionOpener opener = nullptr;

void Fill(Fault* fault, FaultKind kind, std::string_view text) {
  // The kind crosses as a bare number. Inserting a value in the middle of FaultKind would change
  // what the other side reads from a module built before.
  fault->kind = static_cast<int>(kind);
  app::module_abi::CopyCutToFit(text, fault->text, kTextCapacity);
}

// Runs `work`; an exception becomes kFailed and its kind and reason go into `fault`.
template <typename Work>
int Guarded(Fault* fault, Work&& work) noexcept {
  // The order of the handlers matters: ArchiveError is itself a std::exception, and caught by the
  // second handler it would lose its kind and arrive as Other.
  try {
    return work();
  } catch (const ArchiveError& error) {
    // Only kind and text cross over. A NewerArchiveError arrives as Refused with its message, no
    // longer as a type of its own.
    Fill(fault, error.Kind(), error.what());
  } catch (const std::exception& error) {
    Fill(fault, FaultKind::Other, error.what());
  } catch (...) {
    Fill(fault, FaultKind::Other, "unknown failure");
  }
  return kFailed;
}

// Hands out a pointer into the text it was given and copies nothing, so the caller depends on the
// owner of those bytes. The size goes along because a blob may hold zero bytes.
void Give(const char** data, std::size_t* size, std::string_view text) {
  *data = text.data();
  *size = text.size();
}

const Backend kBackend{
    .open = [](const char* target, int openMode, Fault* fault) -> Connection* {
      std::unique_ptr<Connection> made;
      // The result code is not needed here: when the opener throws, `made` is still empty,
      // release() gives null, and null is what tells the caller to look into `fault`.
      Guarded(fault, [&] {
        made = std::make_unique<Connection>(Connection{opener(target, static_cast<OpenMode>(openMode))});
        return kDone;
      });
      return made.release();
    },
    .close = [](Connection* connection) { const std::unique_ptr<Connection> closed(connection); },
    .dialect = [](const Connection* connection) { return static_cast<int>(connection->held->SqlDialect()); },
    .name = [](const Connection* connection) { return connection->held->Name().c_str(); },
    .prepare = [](Connection* connection, const char* sql, std::size_t size, Fault* fault) -> Statement* {
      std::unique_ptr<Statement> made;
      Guarded(fault, [&] {
        made = std::make_unique<Statement>(Statement{connection->held->Prepare(std::string_view(sql, size))});
        return kDone;
      });
      return made.release();
    },
    .finalize = [](Statement* statement) { const std::unique_ptr<Statement> finalized(statement); },
    .bindNull =
        [](Statement* statement, int index, Fault* fault) {
          // The comma runs the call first and then yields kDone; a throw skips kDone and Guarded
          // answers kFailed. The other entry points without a result of their own do the same.
          return Guarded(fault, [&] { return statement->held->BindNull(index), kDone; });
        },
    .bindInteger =
        [](Statement* statement, int index, std::int64_t value, Fault* fault) {
          return Guarded(fault, [&] { return statement->held->BindInteger(index, value), kDone; });
        },
    .bindText =
        [](Statement* statement, int index, const char* text, std::size_t size, Fault* fault) {
          return Guarded(
              fault, [&] { return statement->held->BindText(index, std::string_view(text, size)), kDone; });
        },
    .bindBlob =
        [](Statement* statement, int index, const char* bytes, std::size_t size, Fault* fault) {
          return Guarded(
              fault, [&] { return statement->held->BindBlob(index, std::string_view(bytes, size)), kDone; });
        },
    .step =
        [](Statement* statement, Fault* fault) {
          // Three answers come out of one call: kRow while there is a row to read, kDone at the
          // end, kFailed with the fault filled.
          return Guarded(fault, [&] { return statement->held->Step() ? kRow : kDone; });
        },
    .reset = [](Statement* statement) { statement->held->Reset(); },
    .isNull = [](const Statement* statement, int column) { return statement->held->IsNull(column) ? 1 : 0; },
    .integer = [](const Statement* statement, int column) { return statement->held->Integer(column); },
    .text = [](const Statement* statement, int column, const char** text,
               std::size_t* size) { Give(text, size, statement->held->Text(column)); },
    .blob = [](const Statement* statement, int column, const char** bytes,
               std::size_t* size) { Give(bytes, size, statement->held->Blob(column)); },
    .execute =
        [](Connection* connection, const char* sql, std::size_t size, Fault* fault) {
          return Guarded(fault,
                         [&] { return connection->held->Execute(std::string_view(sql, size)), kDone; });
        },
    .beginWrite =
        [](Connection* connection, Fault* fault) {
          return Guarded(fault, [&] { return connection->held->BeginWrite(), kDone; });
        },
    .commit = [](Connection* connection,
                 Fault* fault) { return Guarded(fault, [&] { return connection->held->Commit(), kDone; }); },
    .rollback = [](Connection* connection) { connection->held->Rollback(); },
    .integrityProblems =
        [](Connection* connection, ProblemSink sink, void* context, Fault* fault) {
          return Guarded(fault, [&] {
            // Each text is lent to the sink as pointer and size; a sink that wants it after its
            // call must copy it. If this throws midway, the problems already passed on stay passed
            // on and the result is kFailed.
            for (const std::string& problem : connection->held->IntegrityProblems()) {
              sink(context, problem.data(), problem.size());
            }
            return kDone;
          });
        },
    .backup =
        [](Connection* connection, const char* file, Fault* fault) {
          return Guarded(fault, [&] { return connection->held->Backup(file), kDone; });
        },
    .tryLock =
        [](Connection* connection, const char* purpose, Lock** lock, Fault* fault) {
          *lock = nullptr;
          return Guarded(fault, [&] {
            // No lock is not a fault: the result is kDone with `*lock` left null. A caller has to
            // look at both, the result for a failure and the pointer for whether it got the lock.
            if (auto held = connection->held->TryLock(purpose))
              *lock = std::make_unique<Lock>(Lock{std::move(held)}).release();
            return kDone;
          });
        },
    .unlock = [](Lock* lock) { const std::unique_ptr<Lock> released(lock); },
};

}  // namespace

const Backend* ExportedBackend(ConnectionOpener open) {
  opener = open;
  return &kBackend;
}

}  // namespace archive::backend_abi
