#pragma once
// What the request commands write into the memo, word for word.

#include <string>

namespace app::rio {

inline constexpr int kStatusUpoReady = 200;

inline const std::string kLogCreateRequest = "#1 - \"requestUPO.Create\"";
inline const std::string kLogCreateRequestFailed = "Błąd #1 - \"requestUPO.Create\"";
inline const std::string kLogGetProxy = "#2 - Get_eUPO()";
inline const std::string kLogGetProxyFailed = "Błąd Get_eUPO()\r";
inline const std::string kLogGateInactive = "GateUPO : Bramka nieaktywna";
inline const std::string kLogBeforeCall = "#3 - before: gate.requestUPO(req)";
inline const std::string kLogRequested = "#4 Zadano : ";
inline const std::string kLogCall = "#5 \"gate.requestUPO(req)\"";
inline const std::string kLogCallFailed = "Obiekt zwrócił komunikat błędu:\r\n";
inline const std::string kLogNoResponse = "#99 - Błąd odebrania potwierdzenia ...";
inline const std::string kLogNoUpo = "Brak informacji dodatkowytch";

}  // namespace app::rio

namespace app::soap {

inline constexpr int kHttpOk = 200;
inline const std::string kHttpStatusLine = "SOAPClient.HTTPStatusCode=%d";

// The hand-built request and the names its answer is read by, exactly as the gateway writes them.
inline const std::string kEncoding = "UTF-8";
inline const std::string kSoapAction = "requestUPO";
inline const std::string kEnvelopePrefix = "soapenv";
inline const std::string kOperationName = "ns:requestUPO";
inline const std::string kRefIdParameter = "ns:RefId";
inline const std::string kLanguageParameter = "ns:language";
inline const std::string kBody = "soapenv:Body";
inline const std::string kResponse = "ns:requestUPOResponse";
inline const std::string kStatus = "ns:status";
inline const std::string kStatusOpis = "ns:statusOpis";
inline const std::string kUpo = "ns:upo";

}  // namespace app::soap
