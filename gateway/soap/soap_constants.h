#pragma once
// Fixed names of SOAP 1.1 and of XML namespaces, and the defaults of the generic SOAP client (the
// envelope's own names are in gateway/base/soap_envelope.h).

#include <string_view>

namespace gate::soap_constants {

inline constexpr std::string_view kSOAP11EncodingNamespace = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";
inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

inline constexpr std::string_view kEncodingStyleLocalName = "encodingStyle";

// SOAPPrefix: the word that binds the default namespace, and what an empty setting stands for.
inline constexpr std::string_view kDefaultNamespaceWord = "#default";

inline constexpr std::string_view kDefaultEncoding = "utf-8";
inline constexpr std::string_view kSOAP11ContentType = "text/xml";
inline constexpr std::string_view kCharsetParameter = "; charset=";
inline constexpr std::string_view kSOAPActionHeader = "SOAPAction";

}  // namespace gate::soap_constants
