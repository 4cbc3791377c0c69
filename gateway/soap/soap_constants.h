#pragma once
// Fixed names of SOAP 1.1 and of XML namespaces, and the defaults of the generic SOAP client.

#include <string_view>

namespace gate::soap_constants {

inline constexpr std::string_view kSOAP11EnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kSOAP11EncodingNamespace = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";
inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

inline constexpr std::string_view kEnvelopeLocalName = "Envelope";
inline constexpr std::string_view kBodyLocalName = "Body";
inline constexpr std::string_view kFaultLocalName = "Fault";
inline constexpr std::string_view kFaultStringName = "faultstring";
inline constexpr std::string_view kEncodingStyleLocalName = "encodingStyle";

// SOAPPrefix: the word that binds the default namespace, and what an empty setting stands for.
inline constexpr std::string_view kDefaultNamespaceWord = "#default";
inline constexpr std::string_view kSOAP11DefaultPrefix = "SOAP-ENV";

inline constexpr std::string_view kDefaultEncoding = "utf-8";
inline constexpr std::string_view kSOAP11ContentType = "text/xml";
inline constexpr std::string_view kCharsetParameter = "; charset=";
inline constexpr std::string_view kSOAPActionHeader = "SOAPAction";

// Replies with these statuses are taken in; any other is refused.
inline constexpr int kFirstSuccessStatus = 200;
inline constexpr int kLastSuccessStatus = 299;
inline constexpr int kFirstServerErrorStatus = 500;
inline constexpr int kLastServerErrorStatus = 599;

}  // namespace gate::soap_constants
