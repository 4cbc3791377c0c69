#include "app/core/soap_command.h"

namespace app {

void RequestUpoSoap(UpoForm&) {}

}  // namespace app
