#pragma once
// Texts shaped like what the gateway hands out, for the UPO document's tests.

#include <string>
#include <string_view>

namespace upo_test {

// A UPO as the gateway issues it: an XML signature whose signed object holds the receipt,
// indented with whitespace between its elements, with Polish letters. `lineBreak` joins the lines.
inline std::string SignedUpo(std::string_view lineBreak = "\r\n") {
  constexpr std::string_view kLines[] = {
      R"(<?xml version="1.0" encoding="UTF-8"?>)",
      R"(<ds:Signature xmlns:ds="http://www.w3.org/2000/09/xmldsig#" Id="ID-9f1c2b7e">)",
      R"(  <ds:SignedInfo>)",
      R"(    <ds:CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>)",
      R"(    <ds:SignatureMethod Algorithm="http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"/>)",
      R"(    <ds:Reference URI="#Dokument-0">)",
      R"(      <ds:DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha256"/>)",
      R"(      <ds:DigestValue>q4Yk3lVh0sXg8b0lTmk0QW3m3Zl5yJp2n1w8Yq3oA7E=</ds:DigestValue>)",
      R"(    </ds:Reference>)",
      R"(  </ds:SignedInfo>)",
      R"(  <ds:SignatureValue>Vh2m0cYw3Q9pJm1nZ8tK4sR7eB6fX0aL2dU5oP3iE1w=</ds:SignatureValue>)",
      R"(  <ds:KeyInfo><ds:X509Data><ds:X509Certificate>MIIBszCCAVmgAwIBAgIU</ds:X509Certificate></ds:X509Data></ds:KeyInfo>)",
      R"(  <ds:Object>)",
      R"(    <Potwierdzenie xmlns="http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/Potwierdzenie/" Id='Dokument-0'>)",
      R"(      <NazwaPodmiotuPrzyjmujacego>Ministerstwo Finansów</NazwaPodmiotuPrzyjmujacego>)",
      R"(      <NumerReferencyjny>d2c5f2a1b0e94d1c8f3a6b7e9c0d1e2f</NumerReferencyjny>)",
      R"(      <SkrotDokumentu>3f0b9c4e1a2d5c6b7a8e9f0d1c2b3a4e</SkrotDokumentu>)",
      R"(      <NazwaStrukturyLogicznej>PIT-37(28)_v1-0E.xsd</NazwaStrukturyLogicznej>)",
      R"(      <DataWplyniecia>2024-04-30T12:34:56.789+02:00</DataWplyniecia>)",
      R"(      <Podmiot Rola="Podatnik – osoba fizyczna">Zażółć Gęślą Jaźń &amp; Syn &lt;sp. j.&gt;</Podmiot>)",
      "      <Uwagi>  \t  </Uwagi>",
      R"(      <Stempel>Dokument został przyjęty — ŻÓŁĆ</Stempel>)",
      R"(    </Potwierdzenie>)",
      R"(  </ds:Object>)",
      R"(</ds:Signature>)",
  };
  std::string text;
  for (std::string_view line : kLines) {
    text += line;
    text += lineBreak;
  }
  return text;
}

}  // namespace upo_test
