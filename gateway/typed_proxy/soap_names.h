#pragma once
// Namespace names and element names of SOAP messages that only the typed road reads; the
// envelope's own are in gateway/base/soap_envelope.h.

namespace gate::soap_names {

inline constexpr const char* kSoap12Envelope = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr const char* kXmlSchema = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kXmlSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";

inline constexpr const char* kFaultCode = "faultcode";
inline constexpr const char* kFaultActor = "faultactor";
inline constexpr const char* kDetail = "detail";
inline constexpr const char* kMustUnderstand = "mustUnderstand";
inline constexpr const char* kNil = "nil";
inline constexpr const char* kNull = "NULL";

}  // namespace gate::soap_names
