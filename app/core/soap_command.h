#pragma once

#include "app/core/request_outcome.h"

namespace app {

class UpoForm;
struct UpoRequest;

// "requestUPO / Soap": asks the selected gateway for the UPO with a hand-built request over the
// window's HTTPS client. Catches nothing of its own: every failure is the outcome's kRaised, for
// the application's error display.
RequestOutcome RequestUpoSoap(UpoForm& form, const UpoRequest& request);

}  // namespace app
