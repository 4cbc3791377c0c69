#pragma once
// The application's error display. Qt must never see an exception leave a slot, so every handler
// runs through Run(): whatever escapes it is shown here and the program goes on.

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace app {

// Puts an error box on screen (title, text); tests hand in a recorder instead.
using ErrorBoxFn = std::function<void(const std::string& title, const std::string& text)>;

class ApplicationErrorDisplay {
 public:
  // An empty `showBox` means the real error box.
  explicit ApplicationErrorDisplay(ErrorBoxFn showBox = {});

  // Runs one handler; an error escaping it is displayed, the window is left as the handler left it.
  template <typename Handler>
  void Run(Handler&& handler) const noexcept {
    try {
      handler();
    } catch (...) {
      Display(std::current_exception());
    }
  }

  // Shows the error's text in the box titled with the application title; the silent abort shows
  // nothing.
  void Display(std::exception_ptr error) const noexcept;
  // Shows a text the error display made earlier (app::ErrorDisplayText); none shows nothing.
  void Show(const std::optional<std::string>& text) const noexcept;

 private:
  ErrorBoxFn showBox_;
};

}  // namespace app
