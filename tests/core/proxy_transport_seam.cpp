// This program links the definition below in place of the gateway client's own (the only one in
// gateway/typed_proxy/gate_proxy_default.cpp), so the commands' proxies can be refused their
// transport. Unless a test asks for that, it makes the same transport as the client's own.

#include "tests/core/proxy_transport_seam.h"

#include <atomic>
#include <memory>

#include "gateway/typed_proxy/gate_proxy.h"
#include "gateway/typed_transport/http_req_resp.h"

namespace coretest {
namespace {

std::atomic<bool> withoutTransport{false};

}  // namespace

ProxyWithoutTransport::ProxyWithoutTransport() { withoutTransport = true; }

ProxyWithoutTransport::~ProxyWithoutTransport() { withoutTransport = false; }

}  // namespace coretest

namespace gate {

std::unique_ptr<GateServicePortType> CreateGateProxy(const std::string& url,
                                                     const TransportOptions& options) {
  return CreateGateProxy(url, SoapTransportFactory([&options]() -> std::unique_ptr<SoapTransport> {
                           if (coretest::withoutTransport) return nullptr;
                           return std::make_unique<THTTPReqResp>(options);
                         }));
}

}  // namespace gate
