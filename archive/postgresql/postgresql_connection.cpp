/*
 * Puts the archive's Connection, Statement and Lock interfaces on top of libpq.
 * OpenPostgresqlArchive starts a non-blocking connection, checks the host and mode libpq settled
 * on before Connect drives the handshake, sets the session's limits and returns a PgConnection.
 * That connection, its statements and its named locks share one Session, so the server connection
 * closes when the last of them goes. Failed results pass through Session::Raise, which turns the
 * server's state code into a FaultKind. A statement is bound, stepped and read, and needs Reset
 * before it runs again.
 */
#include "archive/postgresql/postgresql_connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <vector>

#include "archive/core/archive_error.h"
#include "archive/postgresql/connection_settings.h"
#include "archive/postgresql/pg_handles.h"

namespace archive::postgresql {
namespace {

// Type numbers of pg_type, fixed since PostgreSQL's first releases.
constexpr Oid kUnknownType = 0;
constexpr Oid kBoolType = 16;
constexpr Oid kByteaType = 17;
constexpr Oid kInt8Type = 20;
constexpr Oid kInt2Type = 21;
constexpr Oid kInt4Type = 23;
constexpr int kBinaryFormat = 1;
// A statement keeps at most this many mixes of bound types prepared; past them it starts again.
constexpr std::size_t kMixesPrepared = 16;
// The first key of the archive's advisory locks: the writers' lock, and the named ones.
constexpr int kWriterLockSpace = 0x55504F57;  // "UPOW"
constexpr int kWriterLock = 1;
// A key space apart from the writers', so a purpose whose key happens to be 1 does not meet the
// writers' lock.
constexpr int kNamedLockSpace = 0x55504F4C;  // "UPOL"
constexpr std::string_view kTables[] = {"archive_schema", "filing", "upo", "filing_upo", "ask", "document"};
constexpr std::string_view kPasswordHint = " (libpq reads passwords from ~/.pgpass or pg_service.conf)";
constexpr std::string_view kPrivilegeHint =
    "; the archive's owner grants an everyday role what it needs, and makes or changes the schema with "
    "upo-archive migrate";

// libpq ends its messages with a newline and may write several lines. Null, empty and a leading
// newline all give the fallback, so the result is never empty.
std::string FirstLine(const char* text) {
  std::string line = text != nullptr ? text : "";
  line = line.substr(0, line.find('\n'));
  return line.empty() ? "no reason given" : line;
}

// Compares whole codes first and two-character classes by prefix: "23505" is a Constraint because
// it starts with "23". A code not listed, such as the "57014" that Raise words itself, is Other.
FaultKind KindOfState(std::string_view state) {
  if (state == "55P03" || state == "40001" || state == "40P01") return FaultKind::Busy;
  if (state.starts_with("23")) return FaultKind::Constraint;
  if (state == "42501") return FaultKind::Refused;
  if (state == "53100") return FaultKind::Full;
  if (state == "25006") return FaultKind::ReadOnly;
  if (state == "XX001" || state == "XX002") return FaultKind::Corrupt;
  if (state.starts_with("08")) return FaultKind::CannotOpen;
  return FaultKind::Other;
}

// A variable that is set but empty comes back as an empty string, not as nullopt.
std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// What several objects share: the server connection, and the name messages give the archive.
struct Session {
  ConnectionPtr connection;
  std::string name;
  // Only counts up, so a statement name is not used twice on this connection, even after the
  // earlier one was deallocated.
  int statementsPrepared = 0;

  PGconn* Get() const { return connection.get(); }

  // Never returns. A lost connection is looked for first, because then the result may be null or
  // say nothing of the cause. Otherwise the server's primary message is used, or the connection's
  // own when there is none, and a few states get a wording of their own: "40P01" becomes Busy with
  // the text about another program.
  [[noreturn]] void Raise(const PGresult* result) const {
    if (PQstatus(Get()) == CONNECTION_BAD) {
      throw ArchiveError(FaultKind::CannotOpen, name + ": the connection to the server was lost (" +
                                                    FirstLine(PQerrorMessage(Get())) + ")");
    }
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const FaultKind kind = state != nullptr ? KindOfState(state) : FaultKind::Other;
    std::string text = primary != nullptr ? primary : FirstLine(PQerrorMessage(Get()));
    if (kind == FaultKind::Busy) text = "locked by another program for too long";
    if (state != nullptr && std::string_view(state) == "57014") text = "a statement ran past its time-out";
    if (state != nullptr && std::string_view(state) == "42501") text += kPrivilegeHint;
    throw ArchiveError(kind, name + ": " + text);
  }

  // Runs statements without parameters; their last result.
  ResultPtr Run(std::string_view sql) const {
    // PQexec stops at the first statement that fails and returns its error, so checking this one
    // result covers the whole list. A null result reads as a fatal error and goes to Raise too.
    ResultPtr result(PQexec(Get(), std::string(sql).c_str()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Raise(result.get());
    return result;
  }

  // Where nothing can be reported: a failure leaves what it would have undone to the server.
  void RunQuietly(std::string_view sql) const noexcept {
    if (PQstatus(Get()) == CONNECTION_OK) PQclear(PQexec(Get(), std::string(sql).c_str()));
  }
};

// One SQL text, its parameters, and after the first Step its complete result, held in this
// process. values_, bound_ and types_ run side by side, with parameter n at position n - 1; a
// parameter left unbound is sent as null.
class PgStatement final : public Statement {
 public:
  PgStatement(std::shared_ptr<Session> session, std::string sql, int parameters)
      : session_(std::move(session)),
        sql_(std::move(sql)),
        values_(static_cast<std::size_t>(parameters)),
        bound_(static_cast<std::size_t>(parameters), false),
        types_(static_cast<std::size_t>(parameters), kUnknownType) {}
  ~PgStatement() override { Deallocate(); }
  PgStatement(const PgStatement&) = delete;
  PgStatement& operator=(const PgStatement&) = delete;

  void BindNull(int index) override { Bind(index, kUnknownType, std::nullopt); }
  void BindInteger(int index, std::int64_t value) override {
    std::string bytes(sizeof(std::uint64_t), '\0');
    const auto bits = static_cast<std::uint64_t>(value);
    // Binary int8 travels with its highest byte first: 258 becomes six zero bytes, then 01 and 02.
    // Negative numbers keep their two's complement bits through the unsigned cast.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bits >> (8 * (7 - i)));
    Bind(index, kInt8Type, std::move(bytes));
  }
  // Texts are bytea too (see the schema): bytes as given, in binary form.
  void BindText(int index, std::string_view value) override { Bind(index, kByteaType, std::string(value)); }
  void BindBlob(int index, std::string_view value) override { Bind(index, kByteaType, std::string(value)); }

  // The first call runs the statement; later ones only move along the rows already fetched. With
  // two rows, row_ goes from -1 to 0, 1 and 2, and the calls give true, true, false. A command
  // that returns no rows has run by the time this gives false. If running throws, result_ stays
  // empty and the next call tries again.
  bool Step() override {
    if (!result_) {
      result_ = Run();
      row_ = -1;
    }
    return ++row_ < PQntuples(result_.get());
  }

  // Bindings do not survive this: the old strings stay in values_, but with bound_ cleared they go
  // out as nulls until bound anew. Views handed out by Text and Blob end here as well.
  void Reset() override {
    result_.reset();
    std::fill(bound_.begin(), bound_.end(), false);
    std::fill(types_.begin(), types_.end(), kUnknownType);
  }

  bool IsNull(int column) const override { return PQgetisnull(result_.get(), row_, column) != 0; }

  // Needs a current row, that is, a Step that returned true. A null has length 0 and so gives 0,
  // as does a column that is neither an integer nor a boolean.
  std::int64_t Integer(int column) const override {
    const char* bytes = PQgetvalue(result_.get(), row_, column);
    std::size_t size = 0;
    switch (PQftype(result_.get(), column)) {
      case kInt8Type:
        size = 8;
        break;
      case kInt4Type:
        size = 4;
        break;
      case kInt2Type:
        size = 2;
        break;
      case kBoolType:
        size = 1;
        break;
      default:
        return 0;
    }
    if (static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)) < size) return 0;
    // Starting from all ones carries the sign of a short integer into 64 bits: int2 bytes FF FE
    // give -2, where starting from zero would give 65534. A boolean's single byte has no sign and
    // starts from zero.
    std::uint64_t bits =
        (static_cast<unsigned char>(bytes[0]) & 0x80U) != 0 && size > 1 ? ~std::uint64_t{0} : 0;
    for (std::size_t i = 0; i < size; ++i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<std::int64_t>(bits);
  }

  // The view points into result_, so it must be copied to outlive Reset or the statement. Its
  // length comes from libpq, which keeps zero bytes inside a value.
  std::string_view Text(int column) const override {
    return std::string_view(PQgetvalue(result_.get(), row_, column),
                            static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)));
  }
  std::string_view Blob(int column) const override { return Text(column); }

 private:
  // Indexes start at 1. A value bound after Step is not sent until Reset, because Step runs the
  // statement only while result_ is empty.
  void Bind(int index, Oid type, std::optional<std::string> value) {
    if (index < 1 || static_cast<std::size_t>(index) > values_.size()) {
      throw ArchiveError(FaultKind::Other, session_->name + ": parameter " + std::to_string(index) +
                                               " is not in the statement");
    }
    const auto at = static_cast<std::size_t>(index - 1);
    bound_[at] = value.has_value();
    values_[at] = std::move(value).value_or(std::string());
    types_[at] = type;
  }

  // Prepared once for each mix of types bound: a null leaves its type to the server, which reads
  // it from where the parameter stands.
  const std::string& PreparedName() {
    // A seventeenth mix first drops the sixteen kept, here and on the server. A mix already known
    // is exempt, so using it again never empties the map.
    if (prepared_.size() >= kMixesPrepared && !prepared_.contains(types_)) Deallocate();
    // Adds an empty name when the mix is new; the reference stays good while other mixes are
    // added, until Deallocate clears the map.
    std::string& name = prepared_[types_];
    if (!name.empty()) return name;
    const std::string made = "upo_" + std::to_string(++session_->statementsPrepared);
    const ResultPtr result(PQprepare(session_->Get(), made.c_str(), sql_.c_str(),
                                     static_cast<int>(types_.size()), types_.data()));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
      // Takes the empty entry out again, or Deallocate would later send a DEALLOCATE without a
      // name.
      prepared_.erase(types_);
      session_->Raise(result.get());
    }
    name = made;
    return name;
  }

  ResultPtr Run() {
    const std::string& name = PreparedName();
    std::vector<const char*> values(values_.size());
    std::vector<int> lengths(values_.size());
    const std::vector<int> formats(values_.size(), kBinaryFormat);
    for (std::size_t i = 0; i < values_.size(); ++i) {
      // Points into values_ without copying. An empty string that was bound still has a non-null
      // pointer, which keeps it apart from a null.
      values[i] = bound_[i] ? values_[i].data() : nullptr;
      lengths[i] = static_cast<int>(values_[i].size());
    }
    // The last argument asks for results in binary form, which Integer relies on when it puts the
    // bytes together.
    ResultPtr result(PQexecPrepared(session_->Get(), name.c_str(), static_cast<int>(values.size()),
                                    values.data(), lengths.data(), formats.data(), kBinaryFormat));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) session_->Raise(result.get());
    return result;
  }

  // Prepared statements live on the server as long as the session does, so they are dropped by
  // name. A refusal, as inside a failed transaction, is ignored: later statements get new names
  // and cannot clash with one left behind.
  void Deallocate() noexcept {
    for (const auto& [types, name] : prepared_) session_->RunQuietly("DEALLOCATE " + name);
    prepared_.clear();
  }

  std::shared_ptr<Session> session_;
  std::string sql_;
  std::vector<std::string> values_;
  std::vector<bool> bound_;
  std::vector<Oid> types_;
  std::map<std::vector<Oid>, std::string> prepared_;
  ResultPtr result_;
  int row_ = -1;
};

// Held by the session: it goes when the connection closes, so also when its process dies.
class AdvisoryLock final : public Lock {
 public:
  // Takes nothing itself: TryLock makes this object once the server has granted the lock, and the
  // destructor gives back that one grant.
  AdvisoryLock(std::shared_ptr<Session> session, int key) : session_(std::move(session)), key_(key) {}
  ~AdvisoryLock() override {
    session_->RunQuietly("SELECT pg_advisory_unlock(" + std::to_string(kNamedLockSpace) + ", " +
                         std::to_string(key_) + ")");
  }
  AdvisoryLock(const AdvisoryLock&) = delete;
  AdvisoryLock& operator=(const AdvisoryLock&) = delete;

 private:
  std::shared_ptr<Session> session_;
  int key_;
};

// The same number for the same purpose in every process (FNV-1a), as PostgreSQL's int4 key.
int LockKey(std::string_view purpose) {
  std::uint32_t hash = 2166136261U;
  for (const char c : purpose) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
  // Clearing the top bit keeps the key within a non-negative int: an empty purpose gives
  // 2166136261 - 2147483648 = 18652613. Two purposes with the same hash would share one lock.
  return static_cast<int>(hash & 0x7FFFFFFFU);
}

// Statements and locks made here hold their own share of the session, so they may outlive this
// object.
class PgConnection final : public Connection {
 public:
  explicit PgConnection(std::shared_ptr<Session> session) : session_(std::move(session)) {}

  Dialect SqlDialect() const override { return Dialect::Postgresql; }
  const std::string& Name() const override { return session_->name; }

  // Sends nothing to the server: the SQL is first read there when the statement is stepped, so a
  // mistake in it is raised by Step, not here.
  std::unique_ptr<Statement> Prepare(std::string_view sql) override {
    int parameters = 0;
    std::string numbered = NumberedParameters(sql, parameters);
    return std::make_unique<PgStatement>(session_, std::move(numbered), parameters);
  }

  void Execute(std::string_view sql) override { session_->Run(sql); }

  void BeginWrite() override {
    try {
      // This lock ends with the transaction, by commit or rollback, so nothing has to release it.
      // A wait longer than lock_timeout fails and is raised as Busy.
      session_->Run("BEGIN; SELECT pg_advisory_xact_lock(" + std::to_string(kWriterLockSpace) + ", " +
                    std::to_string(kWriterLock) + ")");
    } catch (...) {
      // BEGIN may have succeeded before the wait for the lock failed. A WriteTransaction whose
      // constructor throws never runs its destructor, so the transaction has to be closed here.
      Rollback();
      throw;
    }
  }

  void Commit() override {
    const ResultPtr result = session_->Run("COMMIT");
    // A transaction that failed ends in a rollback, which COMMIT reports only by its tag.
    if (std::string_view(PQcmdStatus(result.get())) != "COMMIT") {
      throw ArchiveError(FaultKind::Other, session_->name + ": the server rolled the transaction back");
    }
  }

  void Rollback() noexcept override {
    // Does nothing when no transaction is open. WriteTransaction counts on this after a Commit
    // that threw, when the server has already ended the transaction and the destructor still calls
    // Rollback.
    const PGTransactionStatusType status = PQtransactionStatus(session_->Get());
    if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR) session_->RunQuietly("ROLLBACK");
  }

  std::vector<std::string> IntegrityProblems() override {
    // The server keeps its own files whole; what can be checked from here is that every table
    // reads to its end.
    std::vector<std::string> problems;
    for (const std::string_view table : kTables) {
      // Caught for each table, so one that cannot be read does not hide the state of those after
      // it.
      try {
        session_->Run("SELECT count(*) FROM " + std::string(table));
      } catch (const ArchiveError& error) {
        problems.emplace_back(error.what());
      }
    }
    return problems;
  }

  void Backup(const std::string&) override {
    throw ArchiveError(FaultKind::Refused,
                       session_->name + ": a PostgreSQL archive is backed up with pg_dump (see the README)");
  }

  std::unique_ptr<Lock> TryLock(std::string_view purpose) override {
    const int key = LockKey(purpose);
    // Answers at once instead of waiting. The server counts grants by session, so a second request
    // for the same purpose over this connection is granted too, and other sessions get the lock
    // only after both are released.
    const ResultPtr taken = session_->Run("SELECT pg_try_advisory_lock(" + std::to_string(kNamedLockSpace) +
                                          ", " + std::to_string(key) + ")");
    // Session::Run gets results as text, where a boolean is "t" or "f"; the binary form is used by
    // PgStatement alone.
    if (std::string_view(PQgetvalue(taken.get(), 0, 0)) != "t") return nullptr;
    return std::make_unique<AdvisoryLock>(session_, key);
  }

 private:
  std::shared_ptr<Session> session_;
};

std::string NameOf(PGconn* connection) {
  const char* database = PQdb(connection);
  const char* host = PQhost(connection);
  return "database " + std::string(database != nullptr ? database : "") + " on " +
         std::string(host != nullptr && host[0] != '\0' ? host : "the local socket");
}

// libpq's settings once it has read the service file and the environment, before a byte is sent.
std::map<std::string, std::string> SettingsInUse(PGconn* connection) {
  std::map<std::string, std::string> settings;
  const OptionsPtr options(PQconninfo(connection));
  if (!options) throw std::bad_alloc();
  for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
    if (option->val != nullptr) settings[option->keyword] = option->val;
  }
  return settings;
}

// Keeps the time itself, since libpq applies connect_timeout only in its blocking calls. One
// deadline covers the whole attempt, however many hosts are listed: with 10 s allowed and 4 s
// spent on the first, the rest share 6 s. Writing is the first state to wait for, as libpq's
// polling protocol asks.
void Connect(PGconn* connection, const std::string& name, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
  // Bounded by the deadline.
  while (polling != PGRES_POLLING_OK) {
    if (polling == PGRES_POLLING_FAILED) {
      std::string reason = FirstLine(PQerrorMessage(connection));
      if (reason.find("password") != std::string::npos) reason += kPasswordHint;
      throw ArchiveError(FaultKind::CannotOpen, name + ": " + reason);
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      throw ArchiveError(FaultKind::CannotOpen, name + ": the server did not answer within " +
                                                    std::to_string(timeout.count()) + " s");
    }
    // The socket is asked for on each turn because libpq may open another one when it moves on to
    // the next host or address.
    pollfd waited{PQsocket(connection),
                  static_cast<short>(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    if (::poll(&waited, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      throw ArchiveError(FaultKind::CannotOpen, name + ": cannot wait for the server");
    }
    polling = PQconnectPoll(connection);
  }
}

}  // namespace

// Copies the text while remembering which quote is open: "a = ? AND b = '?'" becomes "a = $1 AND b
// = '?'" with a count of 1. A doubled quote inside a literal closes and reopens it at once, so
// what follows still counts as quoted.
std::string NumberedParameters(std::string_view sql, int& count) {
  std::string numbered;
  numbered.reserve(sql.size() + 16);
  count = 0;
  char quote = '\0';
  for (const char c : sql) {
    if (quote != '\0') {
      if (c == quote) quote = '\0';
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '?') {
      numbered += "$" + std::to_string(++count);
      continue;
    }
    numbered += c;
  }
  return numbered;
}

std::unique_ptr<Connection> OpenPostgresqlArchive(const std::string& uri, OpenMode mode) {
  const Keywords keywords = ConnectionKeywords(uri, Variable("PGHOST"), Variable("PGSSLMODE"));
  std::vector<const char*> names;
  std::vector<const char*> values;
  for (const auto& [keyword, value] : keywords) {
    // These pointers borrow from `keywords`, which has to stay unchanged until libpq has taken its
    // copies.
    names.push_back(keyword.c_str());
    values.push_back(value.c_str());
  }
  // libpq reads both arrays up to a null keyword.
  names.push_back(nullptr);
  values.push_back(nullptr);
  auto session = std::make_shared<Session>();
  // The final 0 keeps libpq from expanding a dbname that looks like a connection string, which
  // could otherwise replace settings already checked.
  session->connection.reset(PQconnectStartParams(names.data(), values.data(), 0));
  if (!session->connection) throw std::bad_alloc();
  PGconn* connection = session->Get();
  session->name = NameOf(connection);
  if (PQstatus(connection) == CONNECTION_BAD) {
    throw ArchiveError(FaultKind::CannotOpen, session->name + ": " + FirstLine(PQerrorMessage(connection)));
  }
  // A service file or PGHOST may name the host the URI left out.
  const std::map<std::string, std::string> inUse = SettingsInUse(connection);
  auto setting = [&](const char* keyword) {
    const auto found = inUse.find(keyword);
    return found != inUse.end() ? found->second : std::string();
  };
  // Checked again on the settings libpq really uses, since ConnectionKeywords saw only the URI and
  // two variables. A weak mode towards a host from a service file is refused here, not raised to
  // verify-full.
  CheckTransport(setting("host"), setting("hostaddr"), setting("sslmode"));
  // Empty or unreadable text gives 0, and 0 or less falls back to kConnectTimeout, so the wait has
  // an end in each case.
  const int timeout = std::atoi(setting("connect_timeout").c_str());
  Connect(connection, session->name,
          timeout > 0 ? std::chrono::seconds(timeout) : std::chrono::seconds(kConnectTimeout));
  // Named again because, with several hosts listed, only now is it known which one answered.
  session->name = NameOf(connection);
  PQsetNoticeProcessor(
      connection, [](void*, const char*) {}, nullptr);
  // Comes before any work on the archive, as BeginWrite's wait relies on lock_timeout. Both limits
  // go out as plain milliseconds: 10 minutes is 600000 and 10 seconds is 10000.
  session->Run("SET search_path = " + std::string(kSchema) +
               "; SET statement_timeout = " + std::to_string(kStatementTimeout.count()) +
               "; SET lock_timeout = " + std::to_string(kLockTimeout.count()));
  if (mode == OpenMode::MustExist) {
    const ResultPtr found =
        session->Run("SELECT to_regclass('" + std::string(kSchema) + ".archive_schema') IS NOT NULL");
    if (std::string_view(PQgetvalue(found.get(), 0, 0)) != "t") {
      throw ArchiveError(FaultKind::CannotOpen,
                         session->name + ": no archive there (its owner makes it with upo-archive migrate)");
    }
  }
  return std::make_unique<PgConnection>(std::move(session));
}

}  // namespace archive::postgresql
