#pragma once
// One TCP connection, with TLS over it for https, driven without blocking so that every wait
// has its own deadline. The socket is written with send(MSG_NOSIGNAL): a peer that went away
// gives an error code, never a signal.

#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <utility>

#include "foundation/openssl_ptr.h"
#include "foundation/unique_fd.h"
#include "gateway/base/stop_request.h"
#include "gateway/soap_https/byte_source.h"
#include "gateway/soap_https/https_url.h"

namespace gate::https {

// How long a wait runs at most before the connection asks its stop request again.
inline constexpr std::chrono::milliseconds kStopCheckInterval{100};

class HttpsConnection : public ByteSource {
 public:
  using Clock = std::chrono::steady_clock;

  // Connects to the URL's host and port within `timeout`, then, when `tlsContext` is given, runs
  // the TLS client handshake within `timeout` (SNI with the host name unless it is an IP literal).
  // `timeout` also limits each later write and each silence while reading. Raises
  // EElHTTPSConnectionShutdownError (100353) on any failure, and EElSocketError (96270) when
  // `requestDeadline` passes first. Every wait, here and later, ends with EAbort once
  // `stopRequest` says yes.
  HttpsConnection(const HttpsUrl& url, SSL_CTX* tlsContext, std::chrono::milliseconds timeout,
                  Clock::time_point requestDeadline = Clock::time_point::max(), StopRequest stopRequest = {});
  ~HttpsConnection() override;  // close_notify when TLS is still sound, then the socket is closed
  HttpsConnection(const HttpsConnection&) = delete;
  HttpsConnection& operator=(const HttpsConnection&) = delete;

  // The point by which the request under way must be done, however busy the peer keeps the
  // connection; a kept connection gets the next request's.
  void SetRequestDeadline(Clock::time_point deadline) { requestDeadline_ = deadline; }
  void SetStopRequest(StopRequest request) { stopRequest_ = std::move(request); }

  // Writes `data` in pieces of at most `pieceSize` bytes. Raises EElSSLClientConnectionLostError
  // with the system's error number, or 96270 when the socket takes nothing within the time-out;
  // EElSocketError (96270) once the request deadline has passed.
  void Write(std::string_view data, std::size_t pieceSize);

  // Raises EElSocketError (96270) after a silence longer than the time-out, counted from the last
  // byte sent or received, or once the request deadline has passed; EElSSLClientConnectionLostError
  // for a broken connection.
  std::size_t ReadSome(char* buffer, std::size_t size) override;

  // Nothing arrived since the last answer and the peer has not closed: the connection can carry
  // another request.
  bool IsIdle() const;
  bool LeadsTo(const HttpsUrl& url) const;
  // Bytes the socket has taken since the connection was made.
  std::uint64_t BytesWritten() const { return io_.bytesWritten; }

  // The socket's end of the read and write calls; public for the TLS layer's I/O callbacks.
  struct SocketIo {
    base::UniqueFd socket;
    std::uint64_t bytesWritten = 0;
    Clock::time_point lastActivity = Clock::now();
    bool eof = false;
    int lastErrno = 0;
    long Send(const char* data, std::size_t size);
    long Receive(char* data, std::size_t size);
  };

 private:
  void Connect(const HttpsUrl& url, Clock::time_point deadline);
  void Handshake(SSL_CTX* tlsContext, const HttpsUrl& url, Clock::time_point deadline);
  // Waits until the socket is ready for `events` or `deadline` passes (false).
  bool WaitReady(short events, Clock::time_point deadline);
  // Waits as the last TLS call asked; false at the deadline.
  bool WaitForTls(int sslError, Clock::time_point deadline);
  [[noreturn]] void Broken(int code);
  [[noreturn]] void TimedOut();
  void EndIfStopRequested();
  // `deadline`, or the request deadline when that comes first.
  Clock::time_point Within(Clock::time_point deadline) const { return std::min(deadline, requestDeadline_); }
  bool RequestDeadlinePassed() const { return Clock::now() >= requestDeadline_; }

  SocketIo io_;
  base::ossl::SslPtr ssl_;
  std::chrono::milliseconds timeout_;
  Clock::time_point requestDeadline_;
  StopRequest stopRequest_;
  std::string host_;
  std::uint16_t port_ = 0;
  bool tls_ = false;
  bool sound_ = false;
};

}  // namespace gate::https
