/*
 * Builds a proxy in a fixed order: register the contract, make the transport and its THTTPRIO,
 * bind the proxy to the registries, then set the URL. The overload that takes a finished transport
 * wraps it in a factory and follows the same path.
 */
#include "gateway/typed_proxy/gate_proxy.h"

#include "gateway/base/errors.h"
#include "gateway/contract/gate_service_registration.h"
#include "gateway/typed_proxy/gate_service_proxy.h"
#include "gateway/typed_proxy/http_rio.h"
#include "gateway/typed_proxy/proxy_messages.h"

namespace gate {

std::string EProxyNotMade::Notice() const { return std::string(proxy_messages::kCreateFailed) + Message(); }

std::unique_ptr<GateServicePortType> CreateGateProxy(const std::string& url,
                                                     const SoapTransportFactory& makeTransport) {
  // Comes first because the proxy's constructor looks the contract up in the registries.
  RegisterGateService();
  std::unique_ptr<THTTPRIO> rio;
  try {
    // A missing factory or a null transport makes the THTTPRIO constructor raise, so both end as
    // EProxyNotMade.
    rio = std::make_unique<THTTPRIO>(makeTransport ? makeTransport() : nullptr);
  } catch (const Exception& error) {
    throw EProxyNotMade(error.Message());
  }
  // Outside the try block, so errors from binding or from SetURL keep their own type.
  auto proxy = std::make_unique<GateServiceProxy>(std::move(rio), InvRegistry(), RemClassRegistry());
  proxy->RIO().SetURL(url);
  return proxy;
}

std::unique_ptr<GateServicePortType> CreateGateProxy(const std::string& url,
                                                     std::unique_ptr<SoapTransport> transport) {
  // std::function needs a copyable callable, so the one-shot transport waits in a shared slot.
  auto slot = std::make_shared<std::unique_ptr<SoapTransport>>(std::move(transport));
  // The factory can give the transport only once; a second call would return null. The overload
  // above calls it a single time.
  return CreateGateProxy(url, SoapTransportFactory([slot] { return std::move(*slot); }));
}

}  // namespace gate
