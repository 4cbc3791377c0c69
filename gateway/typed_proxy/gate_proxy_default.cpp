#include "gateway/typed_proxy/gate_proxy.h"
#include "gateway/typed_transport/http_req_resp.h"

namespace gate {

std::unique_ptr<GateServicePortType> CreateGateProxy(const std::string& url,
                                                     const TransportOptions& options) {
  return CreateGateProxy(
      url, SoapTransportFactory([&options] { return std::make_unique<THTTPReqResp>(options); }));
}

}  // namespace gate
