#pragma once
// What people read about an answer that came in place of the gateway's ("%d": a number, "%s": a
// kind of body).

#include <string_view>

namespace gate::retry_advice_messages {

inline constexpr std::string_view kAnsweredHttpStatus = "the gateway answered HTTP %d";
inline constexpr std::string_view kBodyNotSoap = " (%s, not SOAP)";
inline constexpr std::string_view kHtmlPage = "an HTML page";
inline constexpr std::string_view kPlainText = "plain text";
inline constexpr std::string_view kAskedToWait = " and asked to wait %d s";

}  // namespace gate::retry_advice_messages
