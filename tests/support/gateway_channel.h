#pragma once
// One accepted connection of the test gateway, plain or TLS, on a non-blocking socket. Every wait is a
// short poll() that also watches the gateway's stop flag, so Stop() never waits on a peer.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <openssl/ssl.h>

#include "foundation/openssl_ptr.h"
#include "foundation/unique_fd.h"

namespace testgw {

class GatewayChannel {
 public:
  using Clock = std::chrono::steady_clock;
  enum class ReadResult { Data, Closed, Stopped, TimedOut };

  // `tls` == nullptr: plain TCP.
  GatewayChannel(base::UniqueFd fd, SSL_CTX* tls, const std::atomic<bool>& stopping);
  ~GatewayChannel();
  GatewayChannel(const GatewayChannel&) = delete;
  GatewayChannel& operator=(const GatewayChannel&) = delete;

  // The TLS handshake (nothing to do without TLS); false when it failed or the gateway stops.
  bool Handshake();
  // Appends what arrives to `out`, waiting at most until `deadline` (none: until the peer or Stop()).
  ReadResult ReadSome(std::string& out, std::optional<Clock::time_point> deadline);
  bool WriteAll(std::string_view bytes);
  // close_notify, FIN, then a short wait for the peer's own close so that no unread byte turns our
  // close into a reset that could destroy the answer before the peer has read it.
  void Close();

 private:
  enum class WaitResult { Ready, Stopped, TimedOut };
  WaitResult WaitFor(short events, std::optional<Clock::time_point> deadline) const;
  // After an SSL call failed with `code`: waits as OpenSSL asks; false if the connection is over.
  bool WaitForTls(int code, std::optional<Clock::time_point> deadline, bool* timedOut = nullptr);
  void Release();

  base::UniqueFd fd_;
  base::ossl::SslPtr ssl_;
  bool handshakeDone_ = false;
  const std::atomic<bool>& stopping_;
};

}  // namespace testgw
