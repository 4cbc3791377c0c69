#pragma once
// The archive window's one way to ask a gateway for a UPO: through the very commands of the main
// window's buttons, through upo-fetch's session, which reads their outcome. Everything the window
// knows of asking goes through AskFn, so that the commands' interface can change behind it.

#include <functional>
#include <optional>
#include <string>

#include "cli/fetch_options.h"
#include "cli/fetch_session.h"
#include "gateway/base/stop_request.h"

namespace app {

struct AskOrder {
  std::string refId;
  cli::Road road = cli::Road::Rio;
  int gatewayIndex = kProductionGateway;
  std::optional<std::string> url;  // an endpoint asked in place of the gateway's own
  int languageIndex = kDefaultLanguage;
};

struct AskAnswer {
  cli::FetchResult result;
  std::string upoFileBytes;  // the bytes "Save UPO" writes, when a UPO came
  // The typed road's notice that its proxy could not be made, for the window's thread to show.
  std::optional<std::string> proxyNotice;
};

// Runs on a thread of its own; once `stop` says yes the ask ends without its answer.
using AskFn = std::function<AskAnswer(const AskOrder& order, const gate::StopRequest& stop)>;

// The options upo-fetch would be given for `order`: how the ask is recorded.
cli::FetchOptions OptionsFor(const AskOrder& order, const std::string& caFile);

// Asks through the main window's commands; `caFile` (PEM, empty: the system's store) is trusted
// for the gateway's certificate.
AskFn CommandAsk(std::string caFile);

}  // namespace app
