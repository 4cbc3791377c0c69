#include "tests/support/sample_upo.h"

#include <string>

namespace testgw {
namespace {

// The values are made up.
constexpr std::string_view kHead[] = {
    R"(<?xml version="1.0" encoding="UTF-8"?>)",
    R"(<ds:Signature xmlns:ds="http://www.w3.org/2000/09/xmldsig#" Id="ID-5f2c9e1a-7b3d-4c8e-9a61-0d4e2b7f3c19">)",
    R"(  <ds:SignedInfo>)",
    R"(    <ds:CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>)",
    R"(    <ds:SignatureMethod Algorithm="http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"/>)",
    R"(    <ds:Reference URI="#Dokument-0a1b2c3d">)",
    R"(      <ds:Transforms>)",
    R"(        <ds:Transform Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>)",
    R"(      </ds:Transforms>)",
    R"(      <ds:DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha256"/>)",
    R"(      <ds:DigestValue>q3Vt0bZ8mJ2fWcYxLk9pR4sHn7aE1uGdTiOvN6jPzKw=</ds:DigestValue>)",
    R"(    </ds:Reference>)",
    R"(  </ds:SignedInfo>)",
    R"(  <ds:SignatureValue>)",
    R"(TmllcHJhd2R6aXdhIHBvZHBpcyB0ZXN0b3d5OiB0ZW4gZG9rdW1lbnQgbmllIGplc3QgcG90d2llcmR6ZW5p)",
    R"(ZW0gd3lzbGFuaWEgamFraWVnb2tvbHdpZWsgemVlbnpuYW5pYSBwb2RhdGtvd2VnbyBuYSBwcmF3ZHpp)",
    R"(  </ds:SignatureValue>)",
    R"(  <ds:KeyInfo>)",
    R"(    <ds:X509Data>)",
    R"(      <ds:X509SubjectName>CN=Bramka testowa, O=Przykład sp. z o.o., C=PL</ds:X509SubjectName>)",
    R"(      <ds:X509Certificate>)",
    R"(TUlJQ2VUQ0NBZWFnQXdJQkFnSVVmYWtlZmFrZWZha2VmYWtlZmFrZWZha2VmYWtlTUEwR0NTcUdTSWIz)",
    R"(RFFFQkN3VUFNQmN4RlRBVEJnTlZCQU1NREhCeWVubHJiR0ZrYjNkNUlHTkJNQjRYRFRJeE1ERXdNVEF3)",
    R"(      </ds:X509Certificate>)",
    R"(    </ds:X509Data>)",
    R"(  </ds:KeyInfo>)",
    R"(  <ds:Object Id='Dokument-0a1b2c3d'>)",
    R"(    <pos:Potwierdzenie xmlns:pos="http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/Potwierdzenie/">)",
    R"(      <pos:NazwaPodmiotuPrzyjmujacego>Ministerstwo Finansów</pos:NazwaPodmiotuPrzyjmujacego>)",
    R"(      <pos:NumerReferencyjny>0f3a9c5e7d2b4a6c8e1f0a2b3c4d5e6f</pos:NumerReferencyjny>)",
    R"(      <pos:SkrotDokumentu>7c2e4a9b1d3f5e7a9c0b2d4f6e8a0c1e3b5d7f9a</pos:SkrotDokumentu>)",
    R"(      <pos:SkrotZlozonejStruktury>3e5a7c9e1b3d5f7a9c1e3a5c7e9b1d3f5a7c9e1b</pos:SkrotZlozonejStruktury>)",
    R"(      <pos:NazwaStrukturyLogicznej>Schemat_PIT-37(25)_v1-0E.xsd</pos:NazwaStrukturyLogicznej>)",
    R"upo(      <pos:KodFormularza kodSystemowy="PIT-37 (25)" kodPodatku="PIT" rodzajZobowiazania="Z" wersjaSchemy="1-0E">PIT-37</pos:KodFormularza>)upo",
    R"(      <pos:NazwaPliku>zeznanie_roczne_łódź_żółw.xml</pos:NazwaPliku>)",
    R"(      <pos:DataWplyniecia>2024-03-15T10:42:07.123+01:00</pos:DataWplyniecia>)",
    R"(      <pos:StempelCzasu>2024-03-15T10:42:08.456+01:00</pos:StempelCzasu>)",
    R"(      <pos:Podmiot Rola="Podatnik – osoba fizyczna">Zażółć Gęślą Jaźń &amp; Syn &lt;sp. j.&gt;</pos:Podmiot>)",
    R"(      <pos:Stempel>Dokument przyjęto; źródło: bramka testowa, ścieżka „ą ę ł ó ś ż ź ć ń”</pos:Stempel>)",
    "      <pos:Uwagi>  \t  </pos:Uwagi>",
};

constexpr std::string_view kTail[] = {
    R"(    </pos:Potwierdzenie>)",
    R"(  </ds:Object>)",
    R"(</ds:Signature>)",
};

constexpr std::string_view kPaddingOpen = "      <pos:Pozycja Lp=\"";
constexpr std::string_view kPaddingClose =
    "\">Załącznik do potwierdzenia: zażółć gęślą jaźń, źdźbło łąki</pos:Pozycja>";

}  // namespace

std::string SampleUpo(const UpoShape& shape) {
  std::size_t tailSize = 0;
  for (const std::string_view line : kTail) tailSize += line.size() + shape.lineBreak.size();
  std::string upo;
  upo.reserve(shape.padTo + tailSize + kPaddingOpen.size() + kPaddingClose.size());
  for (const std::string_view line : kHead) {
    upo += line;
    upo += shape.lineBreak;
  }
  // Bounded: every round adds a non-empty line.
  for (std::size_t lp = 1; upo.size() + tailSize < shape.padTo; ++lp) {
    upo += kPaddingOpen;
    upo += std::to_string(lp);
    upo += kPaddingClose;
    upo += shape.lineBreak;
  }
  for (const std::string_view line : kTail) {
    upo += line;
    upo += shape.lineBreak;
  }
  return upo;
}

std::string SampleUpo(std::size_t padTo) { return SampleUpo(UpoShape{padTo}); }

}  // namespace testgw
