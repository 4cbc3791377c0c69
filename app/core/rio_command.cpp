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
#include "gateway/typed_proxy/gate_proxy.h"

namespace app {
namespace {

// A position outside the list leaves the request without a language element at all.
void SetRequestLanguage(gate::requestUPO& request, int position) {
  if (const LanguageItem* item = ItemAt(kLanguageItems, position)) request.set_language(item->member);
}

// False when the UPO does not load. An empty one (no element, nil, no content, blanks alone) is no
// UPO either: loading it would show a bare declaration as a received receipt.
bool LoadReceivedUpo(UpoForm& form, std::string upo) {
  if (upo.empty()) return false;
  try {
    LoadUpo(form.XMLDocument1(), std::move(upo));
    form.SetUpoState(true);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void RequestUpoRio(UpoForm& form) {
  FormControls& controls = form.Controls();
  form.SetUpoState(false);
  form.SetLastCallFailure(nullptr);
  // Paints the reset and lets a click that was already waiting run to its end first.
  controls.ProcessPendingEvents();

  form.LogLine(rio::kLogCreateRequest);
  std::unique_ptr<gate::requestUPO> request;
  try {
    request = std::make_unique<gate::requestUPO>();
  } catch (...) {
    form.LogLine(rio::kLogCreateRequestFailed);
    return;
  }
  request->set_refId(controls.IdxText());
  SetRequestLanguage(*request, controls.LanguageIndex());

  form.LogLine(rio::kLogGetProxy);
  std::unique_ptr<gate::GateServicePortType> proxy;
  try {
    proxy = gate::CreateGateProxy(form.GetGateURL(), form.TypedTransportFactory());
  } catch (const base::Exception& error) {
    form.LogLine(std::string(rio::kLogGetProxyFailed) + error.Message());
    return;
  }
  if (!proxy) {
    form.LogLine(rio::kLogGateInactive);
    return;
  }

  form.LogLine(rio::kLogBeforeCall);
  form.LogLine(std::string(rio::kLogRequested) + request->refId());
  form.LogLine(rio::kLogCall);
  std::unique_ptr<gate::requestUPOResponse> response;
  try {
    response = proxy->requestUPO(*request);
  } catch (const base::Exception& error) {
    form.SetLastCallFailure(std::current_exception());
    form.LogLine(std::string(rio::kLogCallFailed) + error.Message());
    return;
  }
  if (!response) {
    form.LogLine(rio::kLogNoResponse);
    return;
  }

  controls.SetStatusText(std::to_string(response->status()));
  controls.SetStatusOpisText(response->statusOpis());
  if (response->status() == rio::kStatusUpoReady) {
    std::string upo = response->upo();
    const std::string statusOpis = response->statusOpis();
    // The answer's copy goes before the UPO's tree is built.
    response.reset();
    if (!LoadReceivedUpo(form, std::move(upo))) {
      controls.AppendMemoLine(std::string(rio::kLogNoUpo));
      controls.AppendMemoLine(statusOpis);
    }
  }
  controls.RestoreDefaultCursor();
}

}  // namespace app
