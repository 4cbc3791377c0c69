#pragma once
// The part of the main window that the window program and the console tool share: the endpoint
// choice and the components that live as long as the window.

#include <memory>
#include <string>
#include <string_view>

#include "app/core/form_lists.h"
#include "app/upo_document/upo_document.h"
#include "gateway/base/stop_request.h"
#include "gateway/soap_https/el_https_client.h"
#include "gateway/typed_transport/soap_transport.h"

namespace app {

// Fixed when the window is made; nothing a user does at run time changes them.
struct FormSettings {
  std::string productionUrl = kGatewayItems[kProductionGateway].endpointUrl();
  std::string testUrl = kGatewayItems[kTestGateway].endpointUrl();
  // PEM file of trusted roots used in place of the system's store by both roads (empty: system).
  std::string trustFile;
  // Limits of the generic road's HTTPS client.
  gate::HTTPSClientLimits httpsLimits;
  // Makes the typed road's HTTP transport; empty: the curl transport, trusting `trustFile`.
  gate::SoapTransportFactory typedTransport;
  // Ends an ask under way on either road (Ctrl-C in the console tool); the window sets none.
  gate::StopRequest stopRequest;
};

// What the window's fields say for one request.
struct UpoRequest {
  std::string refId;                 // `idx`, exactly as typed
  int gateway = kProductionGateway;  // `bramka`'s position: 0 "MF", 1 "Test"
  int language = kDefaultLanguage;   // `language`'s position: 0 "pl", 1 "en", 2 "de"
  std::string languageText{kLanguageItems[kDefaultLanguage].name};  // the selected item's text
};

class UpoForm {
 public:
  explicit UpoForm(FormSettings settings);
  ~UpoForm();
  UpoForm(const UpoForm&) = delete;
  UpoForm& operator=(const UpoForm&) = delete;

  // The endpoint of the gateway at `bramka`'s position `gateway`; empty outside the list.
  std::string GetGateURL(int gateway) const;

  UpoDocument& XMLDocument1() { return xmlDocument1_; }
  gate::TElHTTPSClient& ElHTTPSClient1() { return elHTTPSClient1_; }
  // Decides on each certificate of the gateway's chain during the HTTPS client's handshake.
  void ElHTTPSClient1CertificateValidate(gate::TElHTTPSClient& sender, X509* certificate, bool& validate);
  // Makes the typed road's HTTP transport for this window, one for each proxy.
  gate::SoapTransportFactory TypedTransportFactory() const;

 private:
  FormSettings settings_;
  UpoDocument xmlDocument1_;
  // Held apart so that the window's and the console's code does not see OpenSSL's headers;
  // declared before the client, which points at it until the client is gone.
  std::unique_ptr<gate::TElWinCertStorage> elWinCertStorage1_;
  gate::TElHTTPSClient elHTTPSClient1_;
};

}  // namespace app
