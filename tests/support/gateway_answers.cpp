#include "tests/support/gateway_answers.h"

#include <string_view>
#include <vector>

#include "tests/support/test_gateway.h"

namespace testgw {
namespace {

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";
constexpr std::string_view kCdataSplit = "]]]]><![CDATA[>";

std::string EscapeXml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::string CarryUpo(const std::string& upo, UpoCarrier carrier) {
  if (carrier == UpoCarrier::EscapedText) return EscapeXml(upo);
  std::string carried;
  carried.reserve(upo.size() + kCdataOpen.size() + kCdataClose.size());
  carried += kCdataOpen;
  // A "]]>" inside would end the section early: close it after "]]" and reopen before ">".
  std::size_t from = 0;
  for (std::size_t at = upo.find(kCdataClose); at != std::string::npos; at = upo.find(kCdataClose, from)) {
    carried.append(upo, from, at - from);
    carried += kCdataSplit;
    from = at + kCdataClose.size();
  }
  carried.append(upo, from);
  carried += kCdataClose;
  return carried;
}

std::string RequestUpoResponseEnvelope(const std::string& upo, int status, const std::string& statusOpis,
                                       UpoCarrier carrier) {
  std::string envelope;
  envelope.reserve(upo.size() + upo.size() / 8 + 512);
  envelope += kXmlDeclaration;
  envelope +=
      "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:ns=\"https://bramka.e-deklaracje.mf.gov.pl/xsd\"><soapenv:Header/><soapenv:Body>"
      "<ns:requestUPOResponse><ns:upo>";
  envelope += CarryUpo(upo, carrier);
  envelope += "</ns:upo><ns:status>";
  envelope += std::to_string(status);
  envelope += "</ns:status><ns:statusOpis>";
  envelope += EscapeXml(statusOpis);
  envelope += "</ns:statusOpis></ns:requestUPOResponse></soapenv:Body></soapenv:Envelope>";
  return envelope;
}

std::string RequestUpoHttpAnswer(const std::string& upo, int status, const std::string& statusOpis,
                                 UpoCarrier carrier, bool keepAlive) {
  std::vector<std::string> headers{"Content-Type: text/xml; charset=utf-8"};
  if (!keepAlive) headers.emplace_back("Connection: close");
  return HttpAnswer(200, "OK", headers, RequestUpoResponseEnvelope(upo, status, statusOpis, carrier));
}

std::string FaultEnvelope(const std::string& faultString, const std::string& detailXml) {
  std::string envelope(kXmlDeclaration);
  envelope +=
      "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
      "<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>";
  envelope += EscapeXml(faultString);
  envelope += "</faultstring>";
  if (!detailXml.empty()) {
    envelope += "<detail>";
    envelope += detailXml;
    envelope += "</detail>";
  }
  envelope += "</soapenv:Fault></soapenv:Body></soapenv:Envelope>";
  return envelope;
}

}  // namespace testgw
