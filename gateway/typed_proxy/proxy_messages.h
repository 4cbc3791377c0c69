#pragma once
// Texts and formats of the typed proxy, as the SOAP runtime words them.

namespace gate::proxy_messages {

// Shown, followed by the error's message, when the proxy object cannot be made.
inline constexpr const char* kCreateFailed = "eGATE - Create\r";
inline constexpr const char* kInterfaceNotSupported = "Interface not supported";
inline constexpr const char* kNoTransport = "The proxy has no HTTP transport";
inline constexpr const char* kUnexpectedResultClass =
    "The registered result class does not match the operation";

inline constexpr const char* kNoDocumentElement = "Invalid SOAP Response";
inline constexpr const char* kDocumentElementExpected = "DocumentElement %s:%s expected, %s:%s found";
inline constexpr const char* kEmptyEnvelope = "Invalid SOAP request";
inline constexpr const char* kSecondHeaderOrBody = "Invalid SOAP response";
inline constexpr const char* kMustUnderstandNotHandled =
    "Soap header %s with attribute 'mustUnderstand' set to true was not handled";
inline constexpr const char* kNotSingleTextNode = "Element \"%s\" does not contain a single text node";
inline constexpr const char* kMultipartNotSupported =
    "The answer is a MIME multipart message, which this client does not read";

}  // namespace gate::proxy_messages
