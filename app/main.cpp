// requestupo: the window program. Takes no arguments and reads no configuration.

#include <QApplication>

#include "app/core/upo_form.h"
#include "app/window/tform1.h"
#include "gateway/contract/gate_service_registration.h"

int main(int argc, char* argv[]) {
  // The contract is known to the SOAP runtime before any window exists.
  gate::RegisterGateService();

  QApplication application(argc, argv);
  app::TForm1 Form1{app::FormSettings{}};
  Form1.show();
  QApplication::exec();
  return 0;
}
