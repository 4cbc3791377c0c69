/*
 * Turns an AskOrder into upo-fetch's options and runs each ask in a fresh FetchSession, so asks
 * share only the captured CA path.
 */
#include "app/archive_window/gateway_ask.h"

#include <utility>

namespace app {

cli::FetchOptions OptionsFor(const AskOrder& order, const std::string& caFile) {
  cli::FetchOptions options;
  options.road = order.road;
  options.gatewayIndex = order.gatewayIndex;
  options.url = order.url;
  options.caFile = caFile;
  options.languageIndex = order.languageIndex;
  // A position outside the list leaves languageText at its default.
  if (const LanguageItem* item = ItemAt(kLanguageItems, order.languageIndex))
    options.languageText = item->name;
  options.refIds = {order.refId};
  return options;
}

AskFn CommandAsk(std::string caFile) {
  return [caFile = std::move(caFile)](const AskOrder& order, const gate::StopRequest& stop) {
    const cli::FetchOptions options = OptionsFor(order, caFile);
    // Filled by the session's callback through a reference, so it is declared before the session
    // and moved out only after Fetch returns.
    std::optional<std::string> proxyNotice;
    cli::FetchSession session(options, nullptr, stop,
                              [&](const std::string&, const std::string& notice) { proxyNotice = notice; });
    AskAnswer answer{session.Fetch(order.refId), {}, {}};
    answer.proxyNotice = std::move(proxyNotice);
    if (answer.result.upoReceived) answer.upoFileBytes = session.UpoFileBytes();
    return answer;
  };
}

}  // namespace app
