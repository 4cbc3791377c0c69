#include "app/core/rio_command.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "app/core/command_texts.h"
#include "app/core/form_lists.h"
#include "app/core/upo_form.h"
#include "foundation/exception.h"
#include "gateway/contract/gate_service.h"
#include "gateway/contract/gate_status.h"
#include "gateway/typed_proxy/gate_proxy.h"
#include "gateway/typed_transport/typed_retry_advice.h"

namespace app {
namespace {

// A position outside the list leaves the request without a language element at all.
void SetRequestLanguage(gate::requestUPO& request, int position) {
  if (const LanguageItem* item = ItemAt(kLanguageItems, position)) request.set_language(item->member);
}

// False when the UPO does not load. An empty one (no element, nil, no content, blanks alone) is no
// UPO either: loading it would show a bare declaration as a received receipt.
bool LoadReceivedUpo(UpoDocument& document, std::string upo) {
  if (upo.empty()) return false;
  try {
    LoadUpo(document, std::move(upo));
    return true;
  } catch (...) {
    return false;
  }
}

class RioAsk {
 public:
  RioAsk(UpoForm& form, const UpoRequest& input, RequestProgress& progress)
      : form_(form), input_(input), progress_(progress) {}

  void Run();
  RequestOutcome& Outcome() { return outcome_; }
  // The call's own failure, which decides whether asking again may help; null when answered.
  const std::exception_ptr& CallFailure() const { return callFailure_; }

 private:
  // A line written while the ask is under way: the window shows it at once.
  void Log(std::string line) {
    progress_.Logged(line);
    outcome_.log.push_back(std::move(line));
  }
  void Fail(RequestFailure::Kind kind, std::string text, std::exception_ptr error) {
    outcome_.failure =
        RequestFailure{kind, std::move(text), std::nullopt, std::move(error), outcome_.log.size()};
  }

  UpoForm& form_;
  const UpoRequest& input_;
  RequestProgress& progress_;
  RequestOutcome outcome_;
  std::exception_ptr callFailure_;
};

void RioAsk::Run() {
  Log(std::string(rio::kLogCreateRequest));
  std::unique_ptr<gate::requestUPO> request;
  try {
    request = std::make_unique<gate::requestUPO>();
  } catch (...) {
    Fail(RequestFailure::Kind::kRequestNotMade, std::string(rio::kLogCreateRequestFailed),
         std::current_exception());
    Log(std::string(rio::kLogCreateRequestFailed));
    return;
  }
  request->set_refId(input_.refId);
  SetRequestLanguage(*request, input_.language);

  Log(std::string(rio::kLogGetProxy));
  std::unique_ptr<gate::GateServicePortType> proxy;
  try {
    proxy = gate::CreateGateProxy(form_.GetGateURL(input_.gateway), form_.TypedTransportFactory());
  } catch (const gate::EProxyNotMade& error) {
    Fail(RequestFailure::Kind::kProxyNotMade, error.Notice(), std::current_exception());
    // Told before the log goes on: the window's box comes up over the lines so far.
    progress_.ProxyNotMade(error.Notice());
    Log(std::string(rio::kLogGateInactive));
    return;
  } catch (const gate::Exception& error) {
    Fail(RequestFailure::Kind::kUrlRefused, error.Message(), std::current_exception());
    Log(std::string(rio::kLogGetProxyFailed) + error.Message());
    return;
  }

  Log(std::string(rio::kLogBeforeCall));
  Log(std::string(rio::kLogRequested) + request->refId());
  Log(std::string(rio::kLogCall));
  std::unique_ptr<gate::requestUPOResponse> response;
  try {
    response = proxy->requestUPO(*request);
  } catch (const base::Exception& error) {
    callFailure_ = std::current_exception();
    Fail(RequestFailure::Kind::kCallFailed, error.Message(), callFailure_);
    Log(std::string(rio::kLogCallFailed) + error.Message());
    return;
  }
  if (!response) {
    Fail(RequestFailure::Kind::kNoResponse, std::string(rio::kLogNoResponse), nullptr);
    Log(std::string(rio::kLogNoResponse));
    return;
  }

  outcome_.status = std::to_string(response->status());
  outcome_.statusOpis = response->statusOpis();
  if (response->status() == gate::gate_status::kUpoReady) {
    std::string upo = response->upo();
    // The answer's copy goes before the UPO's tree is built.
    response.reset();
    if (LoadReceivedUpo(form_.XMLDocument1(), std::move(upo))) {
      outcome_.upo = &form_.XMLDocument1();
    } else {
      // Written with the answer in hand: shown after the status fields, not while asking.
      outcome_.log.emplace_back(rio::kLogNoUpo);
      outcome_.log.push_back(outcome_.statusOpis);
    }
  }
  outcome_.answered = true;
}

}  // namespace

RequestOutcome RequestUpoRio(UpoForm& form, const UpoRequest& request, RequestProgress& progress) {
  RioAsk ask(form, request, progress);
  try {
    ask.Run();
  } catch (...) {
    ask.Outcome().failure = RaisedFailure(std::current_exception(), ask.Outcome().log.size());
  }
  SetRetryAdvice(ask.Outcome(), gate::TypedRoadRetryAdvice(ask.CallFailure(), gate::WallClock::now()));
  return std::move(ask.Outcome());
}

}  // namespace app
