#pragma once

namespace app {

class UpoForm;

// "requestUPO / RIO": asks the selected gateway for the UPO through the typed proxy, logging each
// step into the memo. Errors of the gateway steps are caught and logged; nothing of the general
// error kind escapes.
void RequestUpoRio(UpoForm& form);

}  // namespace app
