#pragma once
// A form and the request fields its window would hold, pressed as upo-fetch presses: the outcome
// of the last press is read back as the window would show it. Header only: for the tests and
// benchmarks that link the commands.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/request_outcome.h"
#include "app/core/rio_command.h"
#include "app/core/soap_command.h"
#include "app/core/upo_form.h"
#include "gateway/base/text_format.h"

namespace testgw {

using PressFn = app::RequestOutcome (*)(app::UpoForm&, const app::UpoRequest&);

// "requestUPO / RIO" for a caller that reads the outcome alone.
inline app::RequestOutcome PressRio(app::UpoForm& form, const app::UpoRequest& request) {
  app::NoProgress progress;
  return app::RequestUpoRio(form, request, progress);
}

inline app::RequestOutcome PressSoap(app::UpoForm& form, const app::UpoRequest& request) {
  return app::RequestUpoSoap(form, request);
}

class PressedForm {
 public:
  explicit PressedForm(app::FormSettings settings) : form(std::move(settings)) {}

  const app::RequestOutcome& Press(PressFn press) {
    last = press(form, request);
    return last;
  }

  bool UpoReceived() const { return last.upo != nullptr; }
  // The window's ready state, the one without a UPO.
  bool RequestButtonsEnabled() const { return !UpoReceived(); }
  const std::string& StatusText() const { return last.status; }
  const std::string& StatusOpisText() const { return last.statusOpis; }
  std::string MemoText() const { return app::MemoText(last); }
  std::vector<std::string> MemoLines() const {
    return gate::SplitLines(UpoReceived() ? MemoText() : app::MemoLines(last.log));
  }
  // The error box's text; none when the press raised nothing, or only the silent abort.
  std::optional<std::string> ErrorBox() const {
    return last.failure && last.failure->kind == app::RequestFailure::Kind::kRaised
               ? last.failure->displayText
               : std::nullopt;
  }

  app::UpoRequest request;
  app::UpoForm form;
  app::RequestOutcome last;
};

}  // namespace testgw
