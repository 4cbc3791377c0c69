/*
 * Carries the bytes of one accepted connection over plain TCP or, when a TLS context is given,
 * over OpenSSL. The constructor sets up the session, Handshake() comes next, then ReadSome() and
 * WriteAll() move bytes and Close() ends the exchange. Both transports follow one pattern: try the
 * I/O call, and if it would block, wait in WaitFor() and try again. The stop flag is held by
 * reference, so it must outlive the channel.
 */
#include "tests/support/gateway_channel.h"

#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace testgw {
namespace {

// Longest single poll(), and so roughly how late a wait notices the stop flag.
constexpr std::chrono::milliseconds kPollStep{20};
constexpr std::chrono::seconds kHandshakeLimit{10};
constexpr std::chrono::seconds kWriteStallLimit{10};
constexpr std::chrono::milliseconds kLingerLimit{500};
constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

GatewayChannel::GatewayChannel(base::UniqueFd fd, SSL_CTX* tls, const std::atomic<bool>& stopping)
    : fd_(std::move(fd)), stopping_(stopping) {
  if (tls == nullptr) return;
  ssl_.reset(SSL_new(tls));
  if (ssl_ && SSL_set_fd(ssl_.get(), fd_.get()) == 1) {
    // With partial writes a large answer is reported piece by piece, so WriteAll() can renew its
    // stall limit on the way. The moving-buffer mode lets a retried write pass another address for
    // the same bytes.
    SSL_set_mode(ssl_.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_set_accept_state(ssl_.get());
  } else {
    ssl_.reset();
    // Entries left in the thread's error queue would mislead a later SSL_get_error().
    ERR_clear_error();
    Release();  // Handshake() then fails
  }
}

GatewayChannel::~GatewayChannel() { Release(); }

void GatewayChannel::Release() {
  // The session goes first because it still refers to the descriptor, which SSL_set_fd() leaves to
  // fd_ to close.
  ssl_.reset();
  fd_.reset();
}

GatewayChannel::WaitResult GatewayChannel::WaitFor(short events,
                                                   std::optional<Clock::time_point> deadline) const {
  // Bounded by the stop flag and the deadline.
  for (;;) {
    if (stopping_.load()) return WaitResult::Stopped;
    auto step = kPollStep;
    if (deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
      if (left.count() <= 0) return WaitResult::TimedOut;
      // The cast cuts fractions, so one millisecond is added to keep poll() from waking just
      // before the deadline: 5.7 ms left becomes 5, then a wait of 6, while 300 ms left stays at
      // the 20 ms step.
      step = std::min(step, left + std::chrono::milliseconds(1));
    }
    pollfd entry{fd_.get(), events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(step.count()));
    // Errors and hang-ups count as ready: the next I/O call reports them.
    if (ready > 0 || (ready < 0 && errno != EINTR)) return WaitResult::Ready;
  }
}

bool GatewayChannel::WaitForTls(int code, std::optional<Clock::time_point> deadline, bool* timedOut) {
  short events = 0;
  if (code == SSL_ERROR_WANT_READ) {
    events = POLLIN;
  } else if (code == SSL_ERROR_WANT_WRITE) {
    events = POLLOUT;
  } else {
    // Any other code, such as the peer's close_notify or a protocol error, ends the connection;
    // *timedOut is then left as the caller set it.
    ERR_clear_error();
    return false;
  }
  const WaitResult result = WaitFor(events, deadline);
  if (timedOut != nullptr) *timedOut = result == WaitResult::TimedOut;
  return result == WaitResult::Ready;
}

bool GatewayChannel::Handshake() {
  if (!fd_.valid()) return false;
  if (!ssl_) return true;
  const auto deadline = Clock::now() + kHandshakeLimit;
  for (;;) {  // bounded by the deadline
    const int result = SSL_accept(ssl_.get());
    if (result == 1) {
      handshakeDone_ = true;
      return true;
    }
    if (!WaitForTls(SSL_get_error(ssl_.get(), result), deadline)) return false;
  }
}

GatewayChannel::ReadResult GatewayChannel::ReadSome(std::string& out,
                                                    std::optional<Clock::time_point> deadline) {
  if (!fd_.valid()) return ReadResult::Closed;
  std::array<char, kReadChunk> buffer;
  for (;;) {  // bounded by the stop flag and the deadline
    if (stopping_.load()) return ReadResult::Stopped;
    if (ssl_) {
      std::size_t got = 0;
      if (SSL_read_ex(ssl_.get(), buffer.data(), buffer.size(), &got) == 1) {
        out.append(buffer.data(), got);
        return ReadResult::Data;
      }
      bool timedOut = false;
      // One false covers three endings: timedOut singles out the deadline, the stop flag is read
      // again, and what remains counts as closed.
      if (!WaitForTls(SSL_get_error(ssl_.get(), 0), deadline, &timedOut)) {
        if (timedOut) return ReadResult::TimedOut;
        return stopping_.load() ? ReadResult::Stopped : ReadResult::Closed;
      }
      continue;
    }
    const ssize_t got = ::recv(fd_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got > 0) {
      out.append(buffer.data(), static_cast<std::size_t>(got));
      return ReadResult::Data;
    }
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return ReadResult::Closed;
    switch (WaitFor(POLLIN, deadline)) {
      case WaitResult::Ready:
        break;
      case WaitResult::Stopped:
        return ReadResult::Stopped;
      case WaitResult::TimedOut:
        return ReadResult::TimedOut;
    }
  }
}

bool GatewayChannel::WriteAll(std::string_view bytes) {
  if (!fd_.valid()) return false;
  // Limits the time without progress, not the whole write: each accepted piece starts the ten
  // seconds anew.
  auto deadline = Clock::now() + kWriteStallLimit;
  while (!bytes.empty()) {  // each round writes something or waits, bounded by the stall limit
    if (ssl_) {
      std::size_t written = 0;
      if (SSL_write_ex(ssl_.get(), bytes.data(), bytes.size(), &written) == 1) {
        bytes.remove_prefix(written);
        deadline = Clock::now() + kWriteStallLimit;
        continue;
      }
      if (!WaitForTls(SSL_get_error(ssl_.get(), 0), deadline)) return false;
      continue;
    }
    // With MSG_NOSIGNAL a peer that is gone yields EPIPE instead of a SIGPIPE, which by default
    // would end the process.
    const ssize_t written = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      deadline = Clock::now() + kWriteStallLimit;
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    if (WaitFor(POLLOUT, deadline) != WaitResult::Ready) return false;
  }
  return true;
}

void GatewayChannel::Close() {
  if (!fd_.valid()) return;
  // SSL_shutdown() is an error while the handshake is unfinished, so such a session skips the
  // alert.
  if (ssl_ && handshakeDone_) {
    // One attempt suffices: the alert is tiny and the peer's own close_notify is not awaited.
    SSL_shutdown(ssl_.get());
    ERR_clear_error();
  }
  ::shutdown(fd_.get(), SHUT_WR);
  // Fixed once, so a peer that keeps sending cannot stretch the linger.
  const auto deadline = Clock::now() + kLingerLimit;
  std::array<char, kReadChunk> sink;
  while (WaitFor(POLLIN, deadline) == WaitResult::Ready) {  // bounded by the linger limit
    const ssize_t got = ::recv(fd_.get(), sink.data(), sink.size(), MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
  }
  Release();
}

}  // namespace testgw
