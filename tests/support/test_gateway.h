#pragma once
// A local TLS gateway for the tests, on 127.0.0.1 with certificates made at test time. It reads
// each request whole, records its raw bytes, and answers with the next scripted reaction.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testgw {

// Certificates generated once per test process into a temporary folder:
// root CA -> intermediate CA -> server certificates.
struct TestPki {
  static const TestPki& Get();

  std::string dir;
  std::string rootCaFile;          // PEM: the trusted root only
  std::string intermediateCaFile;  // PEM: the intermediate only (no anchor by itself)
  std::string otherRootCaFile;     // PEM: a root that signed nothing the gateway shows
};

enum class ServerCertificate {
  Valid,                // names 127.0.0.1 and localhost; the server sends its own and the intermediate
  Expired,              // as Valid, but its validity ended yesterday
  WrongHost,            // names only wrong.example
  UntrustedRoot,        // chain to a root outside TestPki::rootCaFile
  LoopbackAddressOnly,  // as Valid, but names only 127.0.0.1
  LocalhostOnly,        // as Valid, but names only localhost
};

// What the gateway does with one request.
struct Reaction {
  enum class Kind {
    Reply,             // write `bytes` after `delay`; then close or keep the connection
    Silence,           // never answer; hold the connection until the client or Stop() ends it
    CloseWithoutReply  // close right after the request was read
  };
  Kind kind = Kind::Reply;
  std::string bytes;
  bool keepOpen = false;
  std::chrono::milliseconds delay{0};
  // With keepOpen: close the idle connection this long after the reply (0: never on its own).
  std::chrono::milliseconds closeIdleAfter{0};
  // Above 0: `bytes` go out one byte at a time, this long apart, as a server that trickles.
  std::chrono::milliseconds trickleInterval{0};

  static Reaction Reply(std::string raw, bool keepOpen = false);
  static Reaction Trickle(std::string raw, std::chrono::milliseconds interval);
  static Reaction Silence();
  static Reaction CloseWithoutReply();
};

struct RecordedRequest {
  std::string bytes;  // request line, headers and body exactly as received
  int connection;     // 1 for the first accepted connection, 2 for the next, ...
  std::chrono::steady_clock::time_point receivedAt;  // when its last byte had come
};

struct GatewayOptions {
  ServerCertificate certificate = ServerCertificate::Valid;
  bool tls = true;  // false: plain TCP
  bool requireClientCertificate = false;
};

class TestGateway {
 public:
  explicit TestGateway(GatewayOptions options = {});
  ~TestGateway();  // Stop()
  TestGateway(const TestGateway&) = delete;
  TestGateway& operator=(const TestGateway&) = delete;

  std::uint16_t Port() const;
  // "https://127.0.0.1:PORT" + path ("http://" without TLS).
  std::string Url(const std::string& path = "/uslugi/dokumenty/") const;

  // Appends reactions for the requests to come, in order. A request with none left gets
  // "HTTP/1.1 500 No scripted answer" and the connection is closed.
  void Enqueue(Reaction reaction);
  void Enqueue(std::vector<Reaction> reactions);

  std::vector<RecordedRequest> Requests() const;
  int Connections() const;          // TCP connections accepted
  int CompletedHandshakes() const;  // TLS handshakes finished (equal to Connections() without TLS)
  // Waits at most `limit` until `count` requests have been recorded.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const;
  // Waits at most `limit` until `count` connections have ended on the gateway's side (closed by
  // it or by the peer).
  bool WaitForEndedConnections(int count, std::chrono::milliseconds limit) const;

  // Closes the listener and every connection and joins all threads; idempotent.
  void Stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// A raw HTTP answer: status line, the given header lines (each "Name: value"), and the body.
// Content-Length is added when `addContentLength` and no such header was given.
std::string HttpAnswer(int status, const std::string& reason, const std::vector<std::string>& headers,
                       const std::string& body, bool addContentLength = true,
                       const std::string& version = "HTTP/1.1");

}  // namespace testgw
