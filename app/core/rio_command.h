#pragma once

#include "app/core/request_outcome.h"

namespace app {

class UpoForm;
struct UpoRequest;

// "requestUPO / RIO": asks the selected gateway for the UPO through the typed proxy, logging each
// step. Errors of the gateway steps are caught and logged; a typed proxy that cannot be made is
// told to `progress` at once. Lines logged before the answer are told to `progress` as they come.
RequestOutcome RequestUpoRio(UpoForm& form, const UpoRequest& request, RequestProgress& progress);

}  // namespace app
