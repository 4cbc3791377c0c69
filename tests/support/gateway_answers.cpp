#include "tests/support/gateway_answers.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "tests/support/test_gateway.h"

namespace testgw {
namespace {

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";
constexpr std::string_view kCdataSplit = "]]]]><![CDATA[>";

// Everything up to the padding point of the receipt. The values are made up.
constexpr std::string_view kUpoHead =
    R"upo(<ds:Signature xmlns:ds="http://www.w3.org/2000/09/xmldsig#" Id="ID-5f2c9e1a-7b3d-4c8e-9a61-0d4e2b7f3c19">
  <ds:SignedInfo>
    <ds:CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>
    <ds:SignatureMethod Algorithm="http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"/>
    <ds:Reference URI="#Dokument-0a1b2c3d">
      <ds:Transforms>
        <ds:Transform Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>
      </ds:Transforms>
      <ds:DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha256"/>
      <ds:DigestValue>q3Vt0bZ8mJ2fWcYxLk9pR4sHn7aE1uGdTiOvN6jPzKw=</ds:DigestValue>
    </ds:Reference>
  </ds:SignedInfo>
  <ds:SignatureValue>
TmllcHJhd2R6aXdhIHBvZHBpcyB0ZXN0b3d5OiB0ZW4gZG9rdW1lbnQgbmllIGplc3QgcG90d2llcmR6ZW5p
ZW0gd3lzbGFuaWEgamFraWVnb2tvbHdpZWsgemVlbnpuYW5pYSBwb2RhdGtvd2VnbyBuYSBwcmF3ZHpp
  </ds:SignatureValue>
  <ds:KeyInfo>
    <ds:X509Data>
      <ds:X509SubjectName>CN=Bramka testowa, O=Przykład sp. z o.o., C=PL</ds:X509SubjectName>
      <ds:X509Certificate>
TUlJQ2VUQ0NBZWFnQXdJQkFnSVVmYWtlZmFrZWZha2VmYWtlZmFrZWZha2VmYWtlTUEwR0NTcUdTSWIz
RFFFQkN3VUFNQmN4RlRBVEJnTlZCQU1NREhCeWVubHJiR0ZrYjNkNUlHTkJNQjRYRFRJeE1ERXdNVEF3
      </ds:X509Certificate>
    </ds:X509Data>
  </ds:KeyInfo>
  <ds:Object Id="Dokument-0a1b2c3d">
    <pos:Potwierdzenie xmlns:pos="http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/Potwierdzenie/">
      <pos:NazwaPodmiotuPrzyjmujacego>Ministerstwo Finansów</pos:NazwaPodmiotuPrzyjmujacego>
      <pos:NumerReferencyjny>0f3a9c5e7d2b4a6c8e1f0a2b3c4d5e6f</pos:NumerReferencyjny>
      <pos:SkrotDokumentu>7c2e4a9b1d3f5e7a9c0b2d4f6e8a0c1e3b5d7f9a</pos:SkrotDokumentu>
      <pos:SkrotZlozonejStruktury>3e5a7c9e1b3d5f7a9c1e3a5c7e9b1d3f5a7c9e1b</pos:SkrotZlozonejStruktury>
      <pos:NazwaStrukturyLogicznej>Schemat_PIT-37(25)_v1-0E.xsd</pos:NazwaStrukturyLogicznej>
      <pos:KodFormularza kodSystemowy="PIT-37 (25)" kodPodatku="PIT" rodzajZobowiazania="Z" wersjaSchemy="1-0E">PIT-37</pos:KodFormularza>
      <pos:NazwaPliku>zeznanie_roczne_łódź_żółw.xml</pos:NazwaPliku>
      <pos:DataWplyniecia>2024-03-15T10:42:07.123+01:00</pos:DataWplyniecia>
      <pos:StempelCzasu>2024-03-15T10:42:08.456+01:00</pos:StempelCzasu>
      <pos:Uwagi>Dokument przyjęto; źródło: bramka testowa, ścieżka „ą ę ł ó ś ż ź ć ń”</pos:Uwagi>)upo";

constexpr std::string_view kUpoTail = R"upo(
    </pos:Potwierdzenie>
  </ds:Object>
</ds:Signature>
)upo";

constexpr std::string_view kPaddingOpen = "\n      <pos:Pozycja Lp=\"";
constexpr std::string_view kPaddingMiddle =
    "\">Załącznik do potwierdzenia: zażółć gęślą jaźń, źdźbło łąki</pos:Pozycja>";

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

std::string SampleUpo(std::size_t padTo) {
  std::string upo;
  const std::size_t fixed = kXmlDeclaration.size() + 1 + kUpoHead.size() + kUpoTail.size();
  upo.reserve(std::max(padTo, fixed) + kPaddingOpen.size() + kPaddingMiddle.size() + 16);
  upo += kXmlDeclaration;
  upo += '\n';
  upo += kUpoHead;
  // Bounded: every round adds a non-empty element.
  for (std::size_t lp = 1; upo.size() + kUpoTail.size() < padTo; ++lp) {
    upo += kPaddingOpen;
    upo += std::to_string(lp);
    upo += kPaddingMiddle;
  }
  upo += kUpoTail;
  return upo;
}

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
