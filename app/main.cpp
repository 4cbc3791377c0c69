// requestupo: the window program. Takes no arguments and reads no configuration.

#include <QApplication>

#include <string>

#include "app/core/upo_form.h"
#include "app/window/message_boxes.h"
#include "app/window/tform1.h"
#include "gateway/contract/gate_service_registration.h"
#include "gateway/typed_proxy/gate_proxy.h"

int main(int argc, char* argv[]) {
  // The contract is known to the SOAP runtime before any window exists.
  gate::RegisterGateService();

  QApplication application(argc, argv);
  // A proxy that cannot be made tells the user in a box of its own ("eGATE - Create ...").
  gate::SetGateProxyCreateFailureNotifier([](const std::string& text) { app::ShowMessage(text); });

  app::TForm1 Form1{app::FormSettings{}};
  Form1.show();
  QApplication::exec();
  return 0;
}
