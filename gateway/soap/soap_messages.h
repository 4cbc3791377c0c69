#pragma once
// Error texts and formats of the generic SOAP client and its XML tree ("%s"/"%d" as FormatMessage
// fills them).

namespace gate::soap_messages {

inline constexpr const char* kHTTPClientMissing = "HTTPClient is missing";
inline constexpr const char* kInvalidParameterName = "Invalid parameter name";
inline constexpr const char* kUnexpectedStatusCode = "Unexpected HTTP status code: %d";
inline constexpr const char* kUnsupportedEncoding = "Unsupported encoding: %s";
inline constexpr const char* kUnsupportedSOAPVersion = "SOAP version 1.2 is not supported";
// Position in decimal, the same position in upper-case hexadecimal, the description.
inline constexpr const char* kXMLParseError = "XML parse error at position %d (0x%s): %s";
// The parser's reason, its line and column.
inline constexpr const char* kXMLParseErrorDescription = "%s (line %d, column %d)";

}  // namespace gate::soap_messages
