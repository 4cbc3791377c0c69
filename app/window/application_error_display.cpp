#include "app/window/application_error_display.h"

#include <optional>
#include <utility>

#include "app/core/error_display.h"
#include "app/window/message_boxes.h"

namespace app {

ApplicationErrorDisplay::ApplicationErrorDisplay(ErrorBoxFn showBox)
    : showBox_(showBox ? std::move(showBox) : ErrorBoxFn(ShowErrorBox)) {}

void ApplicationErrorDisplay::Display(std::exception_ptr error) const noexcept {
  try {
    Show(ErrorDisplayText(std::move(error)));
  } catch (...) {
    // As below: nowhere else to report it.
  }
}

void ApplicationErrorDisplay::Show(const std::optional<std::string>& text) const noexcept {
  try {
    if (text) showBox_(ThisApplicationTitle(), *text);
  } catch (...) {
    // Failing to show an error (out of memory, most likely) leaves nowhere else to report it;
    // letting it escape would end the program through Qt's event loop.
  }
}

}  // namespace app
