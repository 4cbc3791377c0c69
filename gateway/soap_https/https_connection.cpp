/*
 * Carries bytes between an HTTP exchange and a non-blocking socket, directly or through OpenSSL,
 * whose custom BIO calls the same Send and Receive as the plain path. Reads and writes try the
 * operation first and wait in poll only when it would block, each wait bounded by a time-out and
 * the request deadline. The socket state keeps the last errno, end of stream and last activity,
 * from which errors and silences are judged. Failures clear sound_, which rules out both reuse and
 * a closing TLS message.
 */
#include "gateway/soap_https/https_connection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <string>
#include <utility>

#include "foundation/ascii.h"
#include "foundation/owned.h"
#include "gateway/base/errors.h"
#include "gateway/soap_https/https_errors.h"

namespace gate::https {

namespace {

using Clock = HttpsConnection::Clock;
using SocketIo = HttpsConnection::SocketIo;

// EINTR counts too: the call is repeated after a poll, which returns at once if the socket is
// ready.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

[[noreturn]] void ConnectFailed() {
  throw EElHTTPSConnectionShutdownError(std::string(kTextConnectionLost), kCodeConnectFailed);
}

// The BIO borrows the connection's io_, so the TLS object must be gone before io_ is.
SocketIo* IoOf(BIO* bio) { return static_cast<SocketIo*>(BIO_get_data(bio)); }

int BioWrite(BIO* bio, const char* data, int size) {
  BIO_clear_retry_flags(bio);
  long sent = IoOf(bio)->Send(data, static_cast<std::size_t>(size));
  // The retry flag makes SSL_get_error answer WANT_WRITE; without it a full socket buffer would
  // look like a broken connection.
  if (sent < 0 && WouldBlock(IoOf(bio)->lastErrno)) BIO_set_retry_write(bio);
  return static_cast<int>(sent);
}

int BioRead(BIO* bio, char* data, int size) {
  BIO_clear_retry_flags(bio);
  long got = IoOf(bio)->Receive(data, static_cast<std::size_t>(size));
  if (got < 0 && WouldBlock(IoOf(bio)->lastErrno)) BIO_set_retry_read(bio);
  return static_cast<int>(got);
}

long BioCtrl(BIO* bio, int command, long, void*) {
  switch (command) {
    // Nothing is buffered here, so a flush has succeeded already; the handshake would fail on a 0.
    case BIO_CTRL_FLUSH:
      return 1;
    case BIO_CTRL_EOF:
      return IoOf(bio)->eof ? 1 : 0;
    default:
      return 0;
  }
}

int BioCreate(BIO* bio) {
  // OpenSSL refuses reads and writes on a BIO not marked as initialised.
  BIO_set_init(bio, 1);
  return 1;
}

BIO_METHOD* SocketBioMethod() {
  static const base::ossl::BioMethodPtr method = [] {
    base::ossl::BioMethodPtr made(BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "gate socket"));
    if (made) {
      BIO_meth_set_write(made.get(), BioWrite);
      BIO_meth_set_read(made.get(), BioRead);
      BIO_meth_set_ctrl(made.get(), BioCtrl);
      BIO_meth_set_create(made.get(), BioCreate);
    }
    return made;
  }();
  return method.get();
}

}  // namespace

long SocketIo::Send(const char* data, std::size_t size) {
  ssize_t sent = ::send(socket.get(), data, size, MSG_NOSIGNAL);
  if (sent < 0) {
    lastErrno = errno;
    return -1;
  }
  // Under TLS this counts encrypted bytes, handshake included, not the caller's data.
  bytesWritten += static_cast<std::uint64_t>(sent);
  lastActivity = Clock::now();
  return static_cast<long>(sent);
}

long SocketIo::Receive(char* data, std::size_t size) {
  ssize_t got = ::recv(socket.get(), data, size, 0);
  if (got < 0) {
    lastErrno = errno;
    return -1;
  }
  if (got == 0) {
    // Kept because a return of 0 alone does not tell ReadSome, through the TLS layer, that the
    // peer ended the stream.
    eof = true;
  } else {
    lastActivity = Clock::now();
  }
  return static_cast<long>(got);
}

HttpsConnection::HttpsConnection(const HttpsUrl& url, SSL_CTX* tlsContext, std::chrono::milliseconds timeout,
                                 Clock::time_point requestDeadline, StopRequest stopRequest)
    : timeout_(timeout),
      requestDeadline_(requestDeadline),
      stopRequest_(std::move(stopRequest)),
      host_(url.host),
      port_(url.port),
      tls_(tlsContext != nullptr) {
  try {
    // Connecting and the handshake each get a fresh time-out, but the request deadline caps both.
    Connect(url, Within(Clock::now() + timeout_));
    if (tlsContext) Handshake(tlsContext, url, Within(Clock::now() + timeout_));
  } catch (...) {
    ssl_.reset();
    io_.socket.reset();
    // Past the request deadline any failure is reported as a time-out; before it the original
    // exception goes on unchanged.
    if (RequestDeadlinePassed()) TimedOut();
    throw;
  }
  sound_ = true;
}

HttpsConnection::~HttpsConnection() {
  // OpenSSL forbids SSL_shutdown after a fatal error. It is called once, without waiting for the
  // peer's own close_notify.
  if (ssl_ && sound_) {
    ERR_clear_error();
    SSL_shutdown(ssl_.get());
  }
  // The error queue belongs to the thread, so leftovers could mislead the next connection used on
  // it.
  ERR_clear_error();
  // The TLS layer goes before the socket it writes to.
  ssl_.reset();
}

// Tries the resolved addresses in order until one connects; all of them share the one deadline. A
// refused first address leaves the remaining time to the second, while one that never replies can
// use it all up.
void HttpsConnection::Connect(const HttpsUrl& url, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(url.host.c_str(), std::to_string(url.port).c_str(), &hints, &found) != 0) ConnectFailed();
  const base::Owned<addrinfo, freeaddrinfo> addresses(found);

  for (addrinfo* address = addresses.get(); address; address = address->ai_next) {
    io_.socket.reset(::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              address->ai_protocol));
    const int fd = io_.socket.get();
    if (fd < 0) continue;
    if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
      // A non-blocking connect normally reports EINPROGRESS, and its end shows as the socket
      // becoming writable.
      if (errno != EINPROGRESS || !WaitReady(POLLOUT, deadline)) {
        io_.socket.reset();
        if (Clock::now() >= deadline) break;
        continue;
      }
      // A failed connect makes the socket writable as well; SO_ERROR tells the two apart.
      int error = 0;
      socklen_t length = sizeof(error);
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        io_.socket.reset();
        continue;
      }
    }
    // The request goes out in one write; small TLS records must not wait for acknowledgements.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    io_.lastActivity = Clock::now();
    return;
  }
  io_.socket.reset();
  ConnectFailed();
}

// Repeats SSL_connect, which resumes where it stopped, with a wait in between. Any result other
// than a wish to read or write, a refused certificate included, ends it at once as a failed
// connection.
void HttpsConnection::Handshake(SSL_CTX* tlsContext, const HttpsUrl& url, Clock::time_point deadline) {
  ssl_.reset(SSL_new(tlsContext));
  base::ossl::BioPtr bio(BIO_new(SocketBioMethod()));
  if (!ssl_ || !bio) ConnectFailed();
  BIO_set_data(bio.get(), &io_);
  // One BIO for both directions: the connection takes over the one reference.
  BIO* socketBio = bio.release();
  SSL_set_bio(ssl_.get(), socketBio, socketBio);
  // Server name indication carries host names only; an IP literal is not sent in it.
  if (!url.HostIsIpLiteral() && SSL_set_tlsext_host_name(ssl_.get(), url.host.c_str()) != 1) ConnectFailed();
  SSL_set_connect_state(ssl_.get());
  while (true) {
    // SSL_get_error also looks at the thread's error queue, so an old entry would turn a plain
    // retry into a failure.
    ERR_clear_error();
    int result = SSL_connect(ssl_.get());
    if (result == 1) break;
    if (!WaitForTls(SSL_get_error(ssl_.get(), result), deadline)) ConnectFailed();
  }
  ERR_clear_error();
}

// True means only that the next socket call is worth making: an error or hang-up also ends the
// wait. A stop is checked before the deadline, so it wins when both have come.
bool HttpsConnection::WaitReady(short events, Clock::time_point deadline) {
  while (true) {
    EndIfStopRequested();
    auto now = Clock::now();
    if (now >= deadline) return false;
    // Rounded up: 0.4 ms left becomes 1 ms, where rounding down would make poll return at once and
    // the loop spin.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    // Waited in slices, so that a stop is seen soon even when no signal cuts the wait short.
    if (stopRequest_) left = std::min(left, kStopCheckInterval);
    pollfd watched{io_.socket.get(), events, 0};
    int ready = ::poll(&watched, 1, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;  // the next call on the socket reports the error
  }
}

// The direction comes from TLS, not from the caller: a read may have to send first, and a write
// may have to receive.
bool HttpsConnection::WaitForTls(int sslError, Clock::time_point deadline) {
  if (sslError == SSL_ERROR_WANT_READ) return WaitReady(POLLIN, deadline);
  if (sslError == SSL_ERROR_WANT_WRITE) return WaitReady(POLLOUT, deadline);
  return false;
}

void HttpsConnection::Broken(int code) {
  sound_ = false;
  ERR_clear_error();
  throw EElSSLClientConnectionLostError(std::string(kTextConnectionLost), code);
}

void HttpsConnection::TimedOut() {
  sound_ = false;
  ERR_clear_error();
  throw EElSocketError(std::string(kTextConnectionTimeout), kCodeTimeout);
}

void HttpsConnection::EndIfStopRequested() {
  if (!StopRequested(stopRequest_)) return;
  // Left in the middle of an exchange: no close_notify on it.
  sound_ = false;
  ERR_clear_error();
  throw EAbort();
}

void HttpsConnection::Write(std::string_view data, std::size_t pieceSize) {
  // A piece size of 0 would never shorten the data, and the loop would not end. With 16384, 40000
  // bytes go out as 16384, 16384 and 7232.
  pieceSize = std::max<std::size_t>(pieceSize, 1);
  while (!data.empty()) {
    std::string_view piece = data.substr(0, pieceSize);
    std::size_t done = 0;
    while (done < piece.size()) {
      // Cleared before each try, so that a number found afterwards belongs to this call and not to
      // an earlier one.
      io_.lastErrno = 0;
      int waitFor = SSL_ERROR_WANT_WRITE;
      if (ssl_) {
        ERR_clear_error();
        std::size_t written = 0;
        // After a wait OpenSSL expects the same buffer and length again; done has not moved, so
        // the arguments are identical.
        if (SSL_write_ex(ssl_.get(), piece.data() + done, piece.size() - done, &written) == 1) {
          done += written;
          continue;
        }
        waitFor = SSL_get_error(ssl_.get(), 0);
        if (waitFor != SSL_ERROR_WANT_READ && waitFor != SSL_ERROR_WANT_WRITE) {
          Broken(io_.lastErrno != 0 ? io_.lastErrno : kCodeTlsFailure);
        }
      } else {
        long sent = io_.Send(piece.data() + done, piece.size() - done);
        if (sent >= 0) {
          done += static_cast<std::size_t>(sent);
          continue;
        }
        if (!WouldBlock(io_.lastErrno)) Broken(io_.lastErrno);
      }
      // Each wait starts a new time-out, so a slow peer is tolerated as long as it keeps taking
      // bytes.
      if (!WaitForTls(waitFor, Within(Clock::now() + timeout_))) {
        if (RequestDeadlinePassed()) TimedOut();
        Broken(kCodeTimeout);
      }
    }
    data.remove_prefix(piece.size());
  }
}

// Returns 0 when the peer has ended the stream. Reading comes before waiting because TLS may
// already hold decrypted bytes that poll on the socket cannot see.
std::size_t HttpsConnection::ReadSome(char* buffer, std::size_t size) {
  // A peer that keeps sending never leaves a silence to time out on, nor a wait to stop in.
  if (RequestDeadlinePassed()) TimedOut();
  EndIfStopRequested();
  while (true) {
    io_.lastErrno = 0;
    int waitFor = SSL_ERROR_WANT_READ;
    if (ssl_) {
      ERR_clear_error();
      std::size_t got = 0;
      int result = SSL_read_ex(ssl_.get(), buffer, size, &got);
      if (result == 1) return got;
      waitFor = SSL_get_error(ssl_.get(), result);
      if (waitFor == SSL_ERROR_ZERO_RETURN) return 0;
      // The peer closed TCP without close_notify and no system error was recorded: treated as the
      // end of the stream, like the case above.
      if (waitFor == SSL_ERROR_SYSCALL && io_.lastErrno == 0 && io_.eof) return 0;
      if (waitFor != SSL_ERROR_WANT_READ && waitFor != SSL_ERROR_WANT_WRITE) {
        Broken(io_.lastErrno != 0 ? io_.lastErrno : kCodeTlsFailure);
      }
    } else {
      long got = io_.Receive(buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (!WouldBlock(io_.lastErrno)) Broken(io_.lastErrno);
    }
    // Counted from the last activity, not from now: with a 30 s time-out and the last byte 20 s
    // ago, 10 s remain. Part of a TLS record moves it on too, though it yields no data yet.
    if (!WaitForTls(waitFor, Within(io_.lastActivity + timeout_))) TimedOut();
  }
}

bool HttpsConnection::IsIdle() const {
  // Bytes already taken off the socket by TLS are invisible to the poll below, so they are asked
  // for separately.
  if (!sound_ || (ssl_ && SSL_has_pending(ssl_.get()))) return false;
  pollfd watched{io_.socket.get(), POLLIN | POLLRDHUP, 0};
  // With a zero time-out this only looks. Unread bytes, a hang-up and a failed poll all give a
  // non-zero result and so rule out reuse.
  return ::poll(&watched, 1, 0) == 0;
}

bool HttpsConnection::LeadsTo(const HttpsUrl& url) const {
  // Hosts are compared as text, never resolved: a name and its IP address count as different. Path
  // and query play no part.
  return url.tls == tls_ && url.port == port_ && base::ascii::EqualsIgnoreCase(url.host, host_);
}

}  // namespace gate::https
