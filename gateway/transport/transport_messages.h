#pragma once
// Every message text of the typed road's HTTP transport, in one place. The "%s"/"%d" fields are
// filled with FormatMessage (gateway/base/text_format.h).

#include <string_view>

namespace gate::transport_messages {

// URL text.
inline constexpr std::string_view kInvalidUrl = "Invalid url '%s' - only supports 'http' and 'https' schemes";
inline constexpr std::string_view kNoUrl =
    "No WSDL or URL property was set in the THTTPRIO component. You must set the WSDL or URL property "
    "before invoking the Web Service";
// Client error text, URL, SOAPAction (unquoted).
inline constexpr std::string_view kTransportError = "%s - URL:%s - SOAPAction:%s";
// Reason phrase, HTTP status, URL.
inline constexpr std::string_view kStatusError = "%s (%d) - '%s'";
// Content-Type as received.
inline constexpr std::string_view kInvalidContentType =
    "Received content of invalid Content-Type setting: %s - SOAP expects \"text/xml\"";
inline constexpr std::string_view kEmptyRequestStream = "Invalid HTTP Request: Length is 0";

// How an empty SOAPAction shows in the transport error.
inline constexpr std::string_view kEmptySoapAction = "\"\"";

// Client error texts of our own (the client has none for these).
inline constexpr std::string_view kHeaderNotFound = "The requested header was not found";
// Milliseconds of silence.
inline constexpr std::string_view kSilenceTimeout =
    "Operation timed out after %d milliseconds with no data received";

}  // namespace gate::transport_messages
