#pragma once
// The part of the main window that the window program and the console tool share: the state
// switch, the endpoint choice, the log, and the components that live as long as the window.

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "app/core/form_controls.h"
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

class UpoForm {
 public:
  UpoForm(FormControls& controls, FormSettings settings);
  ~UpoForm();
  UpoForm(const UpoForm&) = delete;
  UpoForm& operator=(const UpoForm&) = delete;

  // false: the ready state (request buttons on, "Save UPO" off, status "?", memo empty);
  // true: the UPO-received state, the memo showing the UPO document's XML text.
  void SetUpoState(bool upoReceived);
  // The endpoint of the gateway selected in `bramka`, by its position in the list.
  std::string GetGateURL() const;
  // One more line at the end of the memo.
  void LogLine(std::string_view text);

  UpoDocument& XMLDocument1() { return xmlDocument1_; }
  gate::TElHTTPSClient& ElHTTPSClient1() { return elHTTPSClient1_; }
  // Decides on each certificate of the gateway's chain during the HTTPS client's handshake.
  void ElHTTPSClient1CertificateValidate(gate::TElHTTPSClient& sender, X509* certificate, bool& validate);
  FormControls& Controls() { return controls_; }
  // Makes the typed road's HTTP transport for this window, one for each proxy.
  gate::SoapTransportFactory TypedTransportFactory() const;
  // The error of the typed road's last gateway call, which the memo shows as text alone; kept for
  // a caller that decides by its kind whether to ask again. Null after a call that was answered.
  void SetLastCallFailure(std::exception_ptr failure) { lastCallFailure_ = std::move(failure); }
  const std::exception_ptr& LastCallFailure() const { return lastCallFailure_; }

 private:
  FormControls& controls_;
  FormSettings settings_;
  UpoDocument xmlDocument1_;
  // Held apart so that the window's and the console's code does not see OpenSSL's headers;
  // declared before the client, which points at it until the client is gone.
  std::unique_ptr<gate::TElWinCertStorage> elWinCertStorage1_;
  gate::TElHTTPSClient elHTTPSClient1_;
  std::exception_ptr lastCallFailure_;
};

}  // namespace app
