#pragma once
// Typed proxies for the gateway's port type.

#include <memory>
#include <string>

#include "gateway/base/errors.h"
#include "gateway/contract/gate_service_port_type.h"
#include "gateway/typed_transport/soap_transport.h"
#include "gateway/typed_transport/transport_options.h"

namespace gate {

// The proxy object cannot be made. What the user is told, Notice(), is the error's message after
// "eGATE - Create\r"; how it is shown is the caller's part.
class EProxyNotMade : public Exception {
 public:
  explicit EProxyNotMade(const std::string& message) : Exception(message) {}
  std::string Notice() const;
};

// Makes the curl HTTP transport set up with `options`, one for each proxy.
SoapTransportFactory HttpTransportFactory(TransportOptions options = {});

// A proxy for `url` over a new HTTP transport set up with `options`. When making the proxy
// object raises gate::Exception, raises EProxyNotMade with its message. Raises "Interface
// not supported" when the contract cannot supply the port type, and the transport's error for a
// URL it refuses. An empty url leaves the proxy without endpoint; its calls then fail.
std::unique_ptr<GateServicePortType> CreateGateProxy(const std::string& url,
                                                     const TransportOptions& options = {});

// The same over the transport that `makeTransport` makes (it may raise gate::Exception, or give
// nothing, which both count as the proxy object failing).
std::unique_ptr<GateServicePortType> CreateGateProxy(const std::string& url,
                                                     const SoapTransportFactory& makeTransport);

// The same over `transport`.
std::unique_ptr<GateServicePortType> CreateGateProxy(const std::string& url,
                                                     std::unique_ptr<SoapTransport> transport);

}  // namespace gate
