/*
 * Supplies the HTTP transport to proxies that are made from options alone, by wrapping the options
 * in a factory.
 */
#include <utility>

#include "gateway/typed_proxy/gate_proxy.h"
#include "gateway/typed_transport/http_req_resp.h"

namespace gate {

SoapTransportFactory HttpTransportFactory(TransportOptions options) {
  // The lambda owns its copy of the options, so the factory may outlive the caller's, and each
  // call makes a separate transport.
  return [options = std::move(options)]() -> std::unique_ptr<SoapTransport> {
    return std::make_unique<THTTPReqResp>(options);
  };
}

std::unique_ptr<GateServicePortType> CreateGateProxy(const std::string& url,
                                                     const TransportOptions& options) {
  return CreateGateProxy(url, HttpTransportFactory(options));
}

}  // namespace gate
