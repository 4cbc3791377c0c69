#pragma once
// Every message text of the typed road's HTTP transport, in one place. The "%s"/"%d" fields are
// filled with FormatMessage (gateway/base/text_format.h).

#include <string_view>

namespace gate::transport_messages {

// URL text.
inline constexpr std::string_view kInvalidUrl = "Invalid url '%s' - only supports 'http' and 'https' schemes";
// Neither repeats the URL: it may hold a password, or bytes that would break a log line.
inline constexpr std::string_view kUrlWithCredentials =
    "Invalid url - a user name or password in the URL is not supported";
inline constexpr std::string_view kUrlWithControlCharacter =
    "Invalid url - a control character or line break in the URL is not supported";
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
// The limit in bytes.
inline constexpr std::string_view kAnswerBodyTooLarge = "Answer body exceeds the limit of %d bytes";
inline constexpr std::string_view kRedirectWithCredentials =
    "Redirect refused - the new URL holds a user name or password";

}  // namespace gate::transport_messages
