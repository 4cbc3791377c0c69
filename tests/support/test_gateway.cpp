/*
 * Runs a scripted HTTP or HTTPS server on the loopback address inside the test process. An accept
 * thread starts one thread for each connection; that thread cuts requests out of the received
 * bytes, records them and plays the next queued reaction. Queue, records and counters are shared
 * by all threads under one mutex, and condition variables wake waiting tests and sleeping threads.
 * Stop raises a flag that the loops watch, then joins the accept thread before the connection
 * threads. The public class only forwards to Impl.
 */
#include "tests/support/test_gateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include "foundation/openssl_ptr.h"
#include "foundation/unique_fd.h"
#include "tests/support/gateway_channel.h"
#include "tests/support/openssl_errors.h"
#include "tests/support/request_framing.h"
#include "tests/support/server_identity.h"

namespace testgw {
namespace {

// The most connection threads kept at once, counting those that have ended but are not yet joined.
constexpr int kMaxConnections = 64;
constexpr int kListenBacklog = 64;
// Bounds how long the accept loop waits at a time, and so how late it notices Stop() or a finished
// connection.
constexpr std::chrono::milliseconds kAcceptPollStep{20};
constexpr const char* kLoopback = "127.0.0.1";
constexpr std::string_view kNoScriptedAnswer =
    "HTTP/1.1 500 No scripted answer\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

[[noreturn]] void FailSystem(const std::string& what) {
  throw std::runtime_error("test gateway: " + what + ": " + std::strerror(errno));
}

[[noreturn]] void FailTls(const std::string& what) { FailWithOpenSslErrors("test gateway: " + what); }

// A peer that vanished must end its connection, not the test process: the gateway's threads keep
// SIGPIPE blocked (write then fails with EPIPE) instead of changing the process-wide disposition.
void BlockSigpipeInThisThread() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

base::ossl::SslCtxPtr MakeTlsContext(const GatewayOptions& options) {
  base::ossl::SslCtxPtr ctx(SSL_CTX_new(TLS_server_method()));
  if (!ctx) FailTls("SSL_CTX_new");
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
  // Every connection must make a full handshake so that the tests can count and refuse them.
  SSL_CTX_set_options(ctx.get(), SSL_OP_NO_TICKET);
  // The option above stops tickets in TLS 1.2; this closes the way through session ids, and the
  // next line keeps TLS 1.3 from sending tickets after the handshake.
  SSL_CTX_set_session_cache_mode(ctx.get(), SSL_SESS_CACHE_OFF);
  SSL_CTX_set_num_tickets(ctx.get(), 0);

  const ServerIdentity& identity = ServerIdentityFor(options.certificate);
  // The context takes its own references, so the identity shared by all gateways in the process
  // stays intact. The last call makes sure that key and leaf belong together.
  if (SSL_CTX_use_certificate(ctx.get(), identity.leaf.get()) != 1 ||
      SSL_CTX_add1_chain_cert(ctx.get(), identity.intermediate.get()) != 1 ||
      SSL_CTX_use_PrivateKey(ctx.get(), identity.key.get()) != 1 ||
      SSL_CTX_check_private_key(ctx.get()) != 1) {
    FailTls("server certificate");
  }
  if (options.requireClientCertificate) {
    const std::string& roots = TestPki::Get().rootCaFile;
    if (SSL_CTX_load_verify_locations(ctx.get(), roots.c_str(), nullptr) != 1) FailTls("client CA");
    // This list only tells the client which issuers are accepted; the check itself uses the roots
    // loaded above. The context takes ownership of the list.
    STACK_OF(X509_NAME)* names = SSL_load_client_CA_file(roots.c_str());
    if (names != nullptr) SSL_CTX_set_client_CA_list(ctx.get(), names);
    // SSL_VERIFY_PEER alone would let a client without a certificate through; the second flag
    // refuses it.
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
  }
  return ctx;
}

}  // namespace

// Owns the threads and all their state. `mutex_` guards the reactions, the records and the
// counters, while `stopping_` is atomic so that loops can read it without the lock.
class TestGateway::Impl {
 public:
  // The thread starts last because it uses the listener and the TLS context. If either of them
  // fails, the exception leaves before a thread exists.
  explicit Impl(GatewayOptions options) : options_(options) {
    if (options_.tls) tls_ = MakeTlsContext(options_);
    Listen();
    acceptThread_ = std::thread([this] { AcceptLoop(); });
  }

  ~Impl() { Stop(); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  std::uint16_t Port() const { return port_; }
  bool Tls() const { return options_.tls; }

  void Enqueue(std::vector<Reaction> reactions) {
    // One lock for the whole batch keeps its reactions next to each other when several threads
    // enqueue.
    std::lock_guard lock(mutex_);
    for (Reaction& reaction : reactions) reactions_.push_back(std::move(reaction));
  }

  std::vector<RecordedRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  int Connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
  }

  int CompletedHandshakes() const {
    std::lock_guard lock(mutex_);
    return handshakes_;
  }

  bool WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so it returns at once if enough requests have come.
    // The count covers the gateway's whole life; false means that the limit passed first.
    return changed_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
  }

  bool WaitForEndedConnections(int count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return endedConnections_ >= count; });
  }

  // May be called repeatedly and from several threads: a second caller waits on `stopMutex_` until
  // the first has finished, then returns.
  void Stop() {
    std::lock_guard stopLock(stopMutex_);
    if (stopped_) return;
    {
      std::lock_guard lock(mutex_);
      // Set under the mutex so that a thread which has just tested the flag and is about to wait
      // cannot miss the notification.
      stopping_.store(true);
    }
    stopRequested_.notify_all();
    // Joined first, because it could otherwise still add a connection while the list below is
    // walked.
    if (acceptThread_.joinable()) acceptThread_.join();
    // Only the accept thread touches the list while it runs; it has ended now.
    for (auto& connection : workers_) {
      if (connection->thread.joinable()) connection->thread.join();
    }
    workers_.clear();
    listenFd_.reset();
    stopped_ = true;
  }

 private:
  struct Connection {
    // Joined before the object is destroyed, either by ReapFinished or by Stop().
    std::thread thread;
    // Set as the thread's last act, so a join after reading true hardly waits.
    std::atomic<bool> finished{false};
  };

  void Listen() {
    // Non-blocking, so that accept4 returns instead of hanging when a client has gone between poll
    // and accept.
    listenFd_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listenFd_.valid()) FailSystem("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system choose a free one, so gateways can run side by side; getsockname
    // reads the choice back below.
    address.sin_port = 0;
    ::inet_pton(AF_INET, kLoopback, &address.sin_addr);
    socklen_t length = sizeof(address);
    if (::bind(listenFd_.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listenFd_.get(), kListenBacklog) != 0 ||
        ::getsockname(listenFd_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      // Closing the socket may change errno, which FailSystem reads for its message.
      const int error = errno;
      listenFd_.reset();
      errno = error;
      FailSystem("listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
  }

  // Joins and drops ended connections, which makes room under the limit. It runs on the accept
  // thread alone.
  void ReapFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if ((*it)->finished.load()) {
        (*it)->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void AcceptLoop() {
    BlockSigpipeInThisThread();
    while (!stopping_.load()) {  // ends with Stop()
      ReapFinished();
      if (workers_.size() >= static_cast<std::size_t>(kMaxConnections)) {
        // Further clients wait in the listen backlog until a connection ends.
        std::unique_lock lock(mutex_);
        // Waits on the stop signal, not on a connection's end, so a freed place is noticed after
        // at most one step.
        stopRequested_.wait_for(lock, kAcceptPollStep, [this] { return stopping_.load(); });
        continue;
      }
      pollfd entry{listenFd_.get(), POLLIN, 0};
      // Zero is a timeout and a negative value an error such as an interrupting signal; both lead
      // back to the check of the stop flag.
      if (::poll(&entry, 1, static_cast<int>(kAcceptPollStep.count())) <= 0) continue;
      base::UniqueFd fd(::accept4(listenFd_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!fd.valid()) {
        // Out of descriptors and the like: back off instead of spinning on a ready listener.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
          std::unique_lock lock(mutex_);
          stopRequested_.wait_for(lock, kAcceptPollStep, [this] { return stopping_.load(); });
        }
        continue;
      }
      int number = 0;
      {
        std::lock_guard lock(mutex_);
        // Connections are numbered from 1 in the order of acceptance; the number is stored with
        // each request.
        number = ++connections_;
        // Without TLS there is no handshake to wait for, so an accepted connection counts as one.
        // With TLS, Serve counts it after success.
        if (!options_.tls) ++handshakes_;
      }
      auto connection = std::make_unique<Connection>();
      // Moving the unique_ptr into the list leaves the object where it is, so the thread's pointer
      // stays valid until the join.
      Connection* raw = connection.get();
      connection->thread = std::thread([this, fd = std::move(fd), number, raw]() mutable {
        Serve(std::move(fd), number);
        // Counted after Serve has returned, when its channel has been destroyed.
        NoteEnded();
        raw->finished.store(true);
      });
      workers_.push_back(std::move(connection));
    }
  }

  // One queue serves all connections: reactions go out in the order in which requests become
  // complete, whichever connection they came on.
  std::optional<Reaction> NextReaction() {
    std::lock_guard lock(mutex_);
    if (reactions_.empty()) return std::nullopt;
    Reaction reaction = std::move(reactions_.front());
    reactions_.pop_front();
    return reaction;
  }

  void Record(std::string bytes, int connection) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back({std::move(bytes), connection, std::chrono::steady_clock::now()});
    }
    changed_.notify_all();
  }

  void NoteEnded() {
    {
      std::lock_guard lock(mutex_);
      ++endedConnections_;
    }
    changed_.notify_all();
  }

  // False when Stop() came first.
  bool SleepUnlessStopped(std::chrono::milliseconds delay) {
    if (delay.count() <= 0) return !stopping_.load();
    std::unique_lock lock(mutex_);
    // wait_for returns the value of the condition, true when stopping, hence the negation.
    return !stopRequested_.wait_for(lock, delay, [this] { return stopping_.load(); });
  }

  // False when the peer went away or Stop() came first.
  bool WriteReply(GatewayChannel& channel, const Reaction& reaction) {
    if (reaction.trickleInterval.count() <= 0) return channel.WriteAll(reaction.bytes);
    std::string_view rest = reaction.bytes;
    for (; !rest.empty(); rest.remove_prefix(1)) {  // one byte per round
      // The pause follows each byte, the last one too: 50 bytes at 10 ms take at least 500 ms.
      if (!channel.WriteAll(rest.substr(0, 1)) || !SleepUnlessStopped(reaction.trickleInterval)) return false;
    }
    return true;
  }

  // Holds the connection without answering until the peer closes it or the gateway stops.
  static void Hold(GatewayChannel& channel) {
    std::string ignored;
    while (channel.ReadSome(ignored, std::nullopt) == GatewayChannel::ReadResult::Data) {
      // The bytes are dropped after each read, so a peer that keeps sending does not make the
      // buffer grow.
      ignored.clear();
    }
  }

  void Serve(base::UniqueFd fd, int number) {
    BlockSigpipeInThisThread();
    GatewayChannel channel(std::move(fd), tls_.get(), stopping_);
    // A failed handshake leaves the connection counted in `connections_` but not in `handshakes_`.
    if (!channel.Handshake()) return;
    if (options_.tls) {
      std::lock_guard lock(mutex_);
      ++handshakes_;
    }

    // Bytes received but not yet answered; they may hold part of a request, or one request and the
    // start of the next.
    std::string pending;
    std::optional<GatewayChannel::Clock::time_point> idleDeadline;
    bool continueSent = false;
    while (!stopping_.load()) {  // each round reads more, or answers one request
      const RequestFraming framing = FrameRequest(pending);
      if (framing.state == RequestFraming::State::Malformed) {
        channel.Close();
        return;
      }
      if (framing.state == RequestFraming::State::Complete) {
        // Recorded before the reaction is taken, so a test can wait for a request that is then met
        // with silence. With 120 bytes pending and a first request of 80, 80 are recorded and 40
        // stay for the next round.
        Record(pending.substr(0, framing.length), number);
        pending.erase(0, framing.length);
        // Both values belong to a single request and start afresh with the next.
        continueSent = false;
        idleDeadline.reset();
        const std::optional<Reaction> reaction = NextReaction();
        if (!reaction) {
          channel.WriteAll(kNoScriptedAnswer);
          channel.Close();
          return;
        }
        switch (reaction->kind) {
          case Reaction::Kind::CloseWithoutReply:
            channel.Close();
            return;
          case Reaction::Kind::Silence:
            Hold(channel);
            return;
          case Reaction::Kind::Reply:
            if (!SleepUnlessStopped(reaction->delay) || !WriteReply(channel, *reaction)) return;
            if (!reaction->keepOpen) {
              channel.Close();
              return;
            }
            if (reaction->closeIdleAfter.count() > 0) {
              // The idle time starts once the whole reply is written, so delays and trickling do
              // not shorten it.
              idleDeadline = GatewayChannel::Clock::now() + reaction->closeIdleAfter;
            }
            // Continues the outer loop, which looks for a further request in `pending` before it
            // reads again.
            continue;
        }
      }
      // Reached only while the request is incomplete. The flag keeps later rounds for the same
      // body from sending the interim answer again.
      if (framing.headersDone && framing.expectsContinue && !continueSent) {
        if (!channel.WriteAll(kContinue)) return;
        continueSent = true;
      }
      // The idle limit applies only between requests: once a byte of the next one has come, the
      // read has no deadline.
      const auto deadline = pending.empty() ? idleDeadline : std::nullopt;
      switch (channel.ReadSome(pending, deadline)) {
        case GatewayChannel::ReadResult::Data:
          break;
        case GatewayChannel::ReadResult::TimedOut:
          channel.Close();
          return;
        case GatewayChannel::ReadResult::Closed:
        case GatewayChannel::ReadResult::Stopped:
          return;
      }
    }
  }

  const GatewayOptions options_;
  // Stays null without TLS; the channel is handed that null pointer.
  base::ossl::SslCtxPtr tls_;
  base::UniqueFd listenFd_;
  std::uint16_t port_ = 0;

  // Mutable, like `changed_`, because const readers have to lock and wait as well.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;  // a request was recorded or a connection ended
  // Wakes sleeping delays and the accept loop's pauses when Stop() is called.
  std::condition_variable stopRequested_;
  std::deque<Reaction> reactions_;
  std::vector<RecordedRequest> requests_;
  int connections_ = 0;
  int handshakes_ = 0;
  // Rises for each ended connection, including those whose handshake failed.
  int endedConnections_ = 0;
  // Written under `mutex_` for the sake of the waiters, but also read without it.
  std::atomic<bool> stopping_{false};

  std::thread acceptThread_;
  std::list<std::unique_ptr<Connection>> workers_;  // the accept thread's, then Stop()'s
  std::mutex stopMutex_;
  // Guarded by `stopMutex_` and set only after all threads are joined.
  bool stopped_ = false;
};

TestGateway::TestGateway(GatewayOptions options) : impl_(std::make_unique<Impl>(options)) {}

TestGateway::~TestGateway() { Stop(); }

std::uint16_t TestGateway::Port() const { return impl_->Port(); }

std::string TestGateway::Url(const std::string& path) const {
  return std::string(impl_->Tls() ? "https://" : "http://") + kLoopback + ":" + std::to_string(Port()) + path;
}

void TestGateway::Enqueue(Reaction reaction) {
  std::vector<Reaction> one;
  one.push_back(std::move(reaction));
  impl_->Enqueue(std::move(one));
}

void TestGateway::Enqueue(std::vector<Reaction> reactions) { impl_->Enqueue(std::move(reactions)); }

std::vector<RecordedRequest> TestGateway::Requests() const { return impl_->Requests(); }

int TestGateway::Connections() const { return impl_->Connections(); }

int TestGateway::CompletedHandshakes() const { return impl_->CompletedHandshakes(); }

bool TestGateway::WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
  return impl_->WaitForRequests(count, limit);
}

bool TestGateway::WaitForEndedConnections(int count, std::chrono::milliseconds limit) const {
  return impl_->WaitForEndedConnections(count, limit);
}

void TestGateway::Stop() { impl_->Stop(); }

}  // namespace testgw
