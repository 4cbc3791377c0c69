#pragma once

namespace app {

class UpoForm;

// "requestUPO / Soap": asks the selected gateway for the UPO with a hand-built request over the
// window's HTTPS client. Catches nothing: every failure goes to the application's error display.
void RequestUpoSoap(UpoForm& form);

}  // namespace app
