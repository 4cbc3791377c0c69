#pragma once
// What the request commands write into the memo, word for word.

#include <string_view>

#include "gateway/base/http_status.h"

namespace app::rio {

inline constexpr std::string_view kLogCreateRequest = "#1 - \"requestUPO.Create\"";
inline constexpr std::string_view kLogCreateRequestFailed = "Błąd #1 - \"requestUPO.Create\"";
inline constexpr std::string_view kLogGetProxy = "#2 - Get_eUPO()";
inline constexpr std::string_view kLogGetProxyFailed = "Błąd Get_eUPO()\r";
inline constexpr std::string_view kLogGateInactive = "GateUPO : Bramka nieaktywna";
inline constexpr std::string_view kLogBeforeCall = "#3 - before: gate.requestUPO(req)";
inline constexpr std::string_view kLogRequested = "#4 Zadano : ";
inline constexpr std::string_view kLogCall = "#5 \"gate.requestUPO(req)\"";
inline constexpr std::string_view kLogCallFailed = "Obiekt zwrócił komunikat błędu:\r\n";
inline constexpr std::string_view kLogNoResponse = "#99 - Błąd odebrania potwierdzenia ...";
inline constexpr std::string_view kLogNoUpo = "Brak informacji dodatkowytch";

}  // namespace app::rio

namespace app::soap {

// The one HTTP status the hand-built request counts as answered; a redirect or another success is not.
inline constexpr int kHttpOk = gate::http_status::kOk;
inline constexpr std::string_view kHttpStatusLine = "SOAPClient.HTTPStatusCode=%d";

// The hand-built request and the names its answer is read by, exactly as the gateway writes them.
inline constexpr std::string_view kEncoding = "UTF-8";
inline constexpr std::string_view kSoapAction = "requestUPO";
inline constexpr std::string_view kEnvelopePrefix = "soapenv";
inline constexpr std::string_view kOperationName = "ns:requestUPO";
inline constexpr std::string_view kRefIdParameter = "ns:RefId";
inline constexpr std::string_view kLanguageParameter = "ns:language";
inline constexpr std::string_view kBody = "soapenv:Body";
inline constexpr std::string_view kResponse = "ns:requestUPOResponse";
inline constexpr std::string_view kStatus = "ns:status";
inline constexpr std::string_view kStatusOpis = "ns:statusOpis";
inline constexpr std::string_view kUpo = "ns:upo";

}  // namespace app::soap
