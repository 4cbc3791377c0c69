#pragma once
// Namespace names and element names of SOAP messages.

namespace gate::soap_names {

inline constexpr const char* kSoap11Envelope = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kSoap12Envelope = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr const char* kXmlSchema = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kXmlSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";

inline constexpr const char* kEnvelopePrefix = "SOAP-ENV";
inline constexpr const char* kEnvelope = "Envelope";
inline constexpr const char* kHeader = "Header";
inline constexpr const char* kBody = "Body";
inline constexpr const char* kFault = "Fault";
inline constexpr const char* kFaultCode = "faultcode";
inline constexpr const char* kFaultString = "faultstring";
inline constexpr const char* kFaultActor = "faultactor";
inline constexpr const char* kDetail = "detail";
inline constexpr const char* kMustUnderstand = "mustUnderstand";
inline constexpr const char* kNil = "nil";
inline constexpr const char* kNull = "NULL";

}  // namespace gate::soap_names
