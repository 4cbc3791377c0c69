#pragma once
// Texts and formats of the typed proxy, as the SOAP runtime words them.

#include <string_view>

namespace gate::proxy_messages {

// Shown, followed by the error's message, when the proxy object cannot be made.
inline constexpr std::string_view kCreateFailed = "eGATE - Create\r";
inline constexpr std::string_view kInterfaceNotSupported = "Interface not supported";
inline constexpr std::string_view kNoTransport = "The proxy has no HTTP transport";
inline constexpr std::string_view kUnexpectedResultClass =
    "The registered result class does not match the operation";

inline constexpr std::string_view kNoDocumentElement = "Invalid SOAP Response";
inline constexpr std::string_view kDocumentElementExpected = "DocumentElement %s:%s expected, %s:%s found";
inline constexpr std::string_view kEmptyEnvelope = "Invalid SOAP request";
inline constexpr std::string_view kSecondHeaderOrBody = "Invalid SOAP response";
inline constexpr std::string_view kMustUnderstandNotHandled =
    "Soap header %s with attribute 'mustUnderstand' set to true was not handled";
inline constexpr std::string_view kNotSingleTextNode = "Element \"%s\" does not contain a single text node";
inline constexpr std::string_view kMultipartNotSupported =
    "The answer is a MIME multipart message, which this client does not read";

}  // namespace gate::proxy_messages
