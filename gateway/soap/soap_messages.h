#pragma once
// Error texts and formats of the generic SOAP client and its XML tree ("%s"/"%d" as FormatMessage
// fills them).

#include <string_view>

namespace gate::soap_messages {

inline constexpr std::string_view kHTTPClientMissing = "HTTPClient is missing";
inline constexpr std::string_view kInvalidParameterName = "Invalid parameter name";
inline constexpr std::string_view kUnexpectedStatusCode = "Unexpected HTTP status code: %d";
inline constexpr std::string_view kUnsupportedEncoding = "Unsupported encoding: %s";
inline constexpr std::string_view kUnsupportedSOAPVersion = "SOAP version 1.2 is not supported";
// Position in decimal, the same position in upper-case hexadecimal, the description.
inline constexpr std::string_view kXMLParseError = "XML parse error at position %d (0x%s): %s";
// The parser's reason, its line and column.
inline constexpr std::string_view kXMLParseErrorDescription = "%s (line %d, column %d)";

}  // namespace gate::soap_messages
