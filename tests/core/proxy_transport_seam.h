#pragma once
// Makes the typed proxy that the commands create fail the way the gateway client reports it when
// its HTTP transport cannot be made. Nothing in the product can provoke that on purpose.

namespace coretest {

// While one lives, every proxy made for the RIO command gets no HTTP transport.
class ProxyWithoutTransport {
 public:
  ProxyWithoutTransport();
  ~ProxyWithoutTransport();
  ProxyWithoutTransport(const ProxyWithoutTransport&) = delete;
  ProxyWithoutTransport& operator=(const ProxyWithoutTransport&) = delete;
};

}  // namespace coretest
