#pragma once
// The SOAP 1.1 envelope as both roads write and read it: its namespace, the names of its parts,
// and the prefix the envelope is written with.

#include <string_view>

namespace gate::soap_envelope {

inline constexpr std::string_view kSoap11Namespace = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kPrefix = "SOAP-ENV";

inline constexpr std::string_view kEnvelope = "Envelope";
inline constexpr std::string_view kHeader = "Header";
inline constexpr std::string_view kBody = "Body";
inline constexpr std::string_view kFault = "Fault";
inline constexpr std::string_view kFaultString = "faultstring";

}  // namespace gate::soap_envelope
