#include "app/core/upo_form.h"

#include "gateway/soap_https/el_win_cert_storage.h"
#include "gateway/soap_https/server_certificate_check.h"
#include "gateway/typed_proxy/gate_proxy.h"

namespace app {

namespace {
constexpr std::string_view kUnknownStatus = "?";
}  // namespace

UpoForm::UpoForm(FormControls& controls, FormSettings settings)
    : controls_(controls),
      settings_(std::move(settings)),
      elWinCertStorage1_(std::make_unique<gate::TElWinCertStorage>(settings_.trustFile)),
      elHTTPSClient1_(settings_.httpsLimits) {
  elHTTPSClient1_.SetCertStorage(elWinCertStorage1_.get());
  elHTTPSClient1_.SetStopRequest(settings_.stopRequest);
  elHTTPSClient1_.SetOnCertificateValidate(
      [this](gate::TElHTTPSClient& sender, X509* certificate, bool& validate) {
        ElHTTPSClient1CertificateValidate(sender, certificate, validate);
      });
}

UpoForm::~UpoForm() = default;

void UpoForm::ElHTTPSClient1CertificateValidate(gate::TElHTTPSClient& sender, X509* certificate,
                                                bool& validate) {
  validate = gate::IsServerCertificateAcceptable(sender, certificate);
}

void UpoForm::SetUpoState(bool upoReceived) {
  controls_.SetRequestButtonsEnabled(!upoReceived);
  controls_.SetSaveUpoEnabled(upoReceived);
  if (upoReceived) {
    controls_.SetMemoDocumentText(xmlDocument1_.XML());
  } else {
    controls_.SetStatusText(std::string(kUnknownStatus));
    controls_.SetStatusOpisText(std::string(kUnknownStatus));
    controls_.SetMemoText({});
  }
}

std::string UpoForm::GetGateURL() const {
  switch (controls_.BramkaIndex()) {
    case kProductionGateway:
      return settings_.productionUrl;
    case kTestGateway:
      return settings_.testUrl;
    default:
      return {};
  }
}

void UpoForm::LogLine(std::string_view text) { controls_.AppendMemoLine(std::string(text)); }

gate::SoapTransportFactory UpoForm::TypedTransportFactory() const {
  if (settings_.typedTransport) return settings_.typedTransport;
  gate::TransportOptions options;
  options.caFile = settings_.trustFile;
  options.stopRequest = settings_.stopRequest;
  return gate::HttpTransportFactory(std::move(options));
}

}  // namespace app
