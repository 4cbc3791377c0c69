/*
 * Sets up what both roads share: the constructor wires the certificate store, stop request and
 * certificate check into the generic road's HTTPS client, and TypedTransportFactory passes the
 * same trust file and stop request to the typed road.
 */
#include "app/core/upo_form.h"

#include "gateway/soap_https/el_win_cert_storage.h"
#include "gateway/soap_https/server_certificate_check.h"
#include "gateway/typed_proxy/gate_proxy.h"

namespace app {

UpoForm::UpoForm(FormSettings settings)
    : settings_(std::move(settings)),
      elWinCertStorage1_(std::make_unique<gate::TElWinCertStorage>(settings_.trustFile)),
      elHTTPSClient1_(settings_.httpsLimits) {
  elHTTPSClient1_.SetCertStorage(elWinCertStorage1_.get());
  elHTTPSClient1_.SetStopRequest(settings_.stopRequest);
  // The handler captures this form's address, which stays right because the form cannot be copied
  // or moved.
  elHTTPSClient1_.SetOnCertificateValidate(
      [this](gate::TElHTTPSClient& sender, X509* certificate, bool& validate) {
        ElHTTPSClient1CertificateValidate(sender, certificate, validate);
      });
}

// Defined here, where the certificate store's type is complete, as its unique_ptr needs for
// deletion.
UpoForm::~UpoForm() = default;

void UpoForm::ElHTTPSClient1CertificateValidate(gate::TElHTTPSClient& sender, X509* certificate,
                                                bool& validate) {
  validate = gate::IsServerCertificateAcceptable(sender, certificate);
}

std::string UpoForm::GetGateURL(int gateway) const {
  switch (gateway) {
    case kProductionGateway:
      return settings_.productionUrl;
    case kTestGateway:
      return settings_.testUrl;
    default:
      return {};
  }
}

gate::SoapTransportFactory UpoForm::TypedTransportFactory() const {
  // A supplied factory is returned untouched: trustFile and stopRequest are not applied to it
  // here.
  if (settings_.typedTransport) return settings_.typedTransport;
  gate::TransportOptions options;
  options.caFile = settings_.trustFile;
  options.stopRequest = settings_.stopRequest;
  return gate::HttpTransportFactory(std::move(options));
}

}  // namespace app
