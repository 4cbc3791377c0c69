/*
 * Builds two kinds of test document as plain text, without an XML library. SampleUpo joins fixed
 * lines, each followed by the chosen line break, and puts numbered filler items between head and
 * tail until the wanted size is met. CollectiveUpo does the same with generated entries between a
 * fixed head and tail that carry their own line breaks. Both count the closing part before they
 * pad, so the finished text, not just its body, reaches the wanted size. The output depends on the
 * arguments alone.
 */
#include "tests/support/sample_upo.h"

#include <cstdint>
#include <iterator>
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

// Closes, innermost first, the three elements that the head leaves open. Filler items go in before
// these lines, so they become children of pos:Potwierdzenie and part of the signed object.
constexpr std::string_view kTail[] = {
    R"(    </pos:Potwierdzenie>)",
    R"(  </ds:Object>)",
    R"(</ds:Signature>)",
};

// A filler item is this text, its number and the closing part below, so the first one reads
// Lp="1".
constexpr std::string_view kPaddingOpen = "      <pos:Pozycja Lp=\"";
// Polish letters take two bytes each in UTF-8 and size() counts bytes, so the padding is measured
// in bytes, not in letters.
constexpr std::string_view kPaddingClose =
    "\">Załącznik do potwierdzenia: zażółć gęślą jaźń, źdźbło łąki</pos:Pozycja>";

// Leaves the root open for the entries. The ds prefix is declared here, and the signature in the
// tail relies on it, having no declaration of its own.
constexpr std::string_view kCollectiveHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Potwierdzenie xmlns=\"http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/UPO/\" "
    "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">\n"
    "  <NazwaPodmiotuPrzyjmujacego>Ministerstwo Finansów</NazwaPodmiotuPrzyjmujacego>\n"
    "  <NumerReferencyjny>4f1e9c2ab7d3086e5c21f0a9b8e7d6c5</NumerReferencyjny>\n";

// Follows the last entry and closes the root. Its size enters the padding sum in CollectiveUpo, so
// a longer tail can mean fewer entries for the same target.
constexpr std::string_view kCollectiveTail =
    "  <Uwierzytelnienie>\n"
    "    <DanePodatnika>\n"
    "      <NIP>5260001246</NIP>\n"
    "      <ImiePierwsze>Zażółć</ImiePierwsze>\n"
    "      <Nazwisko>Gęślą-Jaźń</Nazwisko>\n"
    "      <DataUrodzenia>1980-01-01</DataUrodzenia>\n"
    "    </DanePodatnika>\n"
    "    <Kwota>12345.67</Kwota>\n"
    "  </Uwierzytelnienie>\n"
    "  <StempelCzasu>2024-04-12T09:41:33.120+02:00</StempelCzasu>\n"
    "  <ds:Signature Id=\"Signature-UPO\">\n"
    "    <ds:SignedInfo>\n"
    "      <ds:Reference URI=\"\">\n"
    "        <ds:DigestValue>q3Vt0bZ8mJ2fWcYxLk9pR4sHn7aE1uGdTiOvN6jPzKw=</ds:DigestValue>\n"
    "      </ds:Reference>\n"
    "    </ds:SignedInfo>\n"
    "    <ds:SignatureValue>TmllcHJhd2R6aXdhIHBvZHBpcyB0ZXN0b3d5</ds:SignatureValue>\n"
    "  </ds:Signature>\n"
    "</Potwierdzenie>\n";

// The forms of a payroll office's batch, one after the other.
struct Form {
  // Becomes the text of KodFormularza; the next two fields become its attributes.
  std::string_view code;
  std::string_view systemCode;
  std::string_view tax;
  std::string_view structure;
};
// Picked by entry index, so reordering these or adding one changes the generated text.
constexpr Form kForms[] = {
    {"PIT-37", "PIT-37 (29)", "PIT", "PIT37(29)_v1-0E.xsd"},
    {"PIT-36", "PIT-36 (30)", "PIT", "PIT36(30)_v1-0E.xsd"},
    {"VAT-7", "VAT-7 (22)", "VAT", "VAT7(22)_v1-0E.xsd"},
    {"PIT-11", "PIT-11 (29)", "PIT", "PIT11(29)_v1-0E.xsd"},
    {"CIT-8", "CIT-8 (33)", "CIT", "CIT8(33)_v1-0E.xsd"},
};

// Both texts are pasted into the XML unescaped, as are those of Form, so none of them may hold &
// or <.
struct Office {
  std::string_view code;
  std::string_view name;
};
constexpr Office kOffices[] = {
    {"1471", "Urząd Skarbowy Warszawa-Śródmieście"}, {"1206", "Drugi Urząd Skarbowy Kraków"},
    {"3021", "Urząd Skarbowy Poznań-Wilda"},         {"0223", "Pierwszy Urząd Skarbowy we Wrocławiu"},
    {"2208", "Urząd Skarbowy w Gdańsku-Oliwie"},
};

// Digits that differ from entry to entry, as NIPs and reference numbers do; fixed, so every run
// renders the same pages.
std::string EntryDigits(std::size_t entry, std::size_t length, std::string_view alphabet) {
  // The + 1 keeps entry 0 from starting at state 0, which the shift and the multiplication below
  // would never leave: all its digits would be the first of the alphabet. The product may
  // overflow; unsigned arithmetic wraps, so the result is still well defined.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL * (entry + 1);
  std::string digits;
  for (std::size_t i = 0; i < length; ++i) {
    // Brings high bits down before the multiplication, because for an alphabet of 16 or 64
    // characters the remainder below depends on the low bits alone.
    state ^= state >> 29;
    state *= 0xBF58476D1CE4E5B9ULL;
    // The alphabet must not be empty, since its size is the divisor.
    digits += alphabet[state % alphabet.size()];
  }
  return digits;
}

// Appends one complete Dokument element for a zero-based index. Each EntryDigits call for an entry
// starts from the same state, so calls over the same alphabet share a prefix: the three digits
// after the seconds are the first three of NIP1.
void AppendEntry(std::string& upo, std::size_t entry) {
  constexpr std::string_view kDecimal = "0123456789";
  constexpr std::string_view kHex = "0123456789abcdef";
  constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const Form& form = kForms[entry % std::size(kForms)];
  // Entry 7 takes form 7 % 5 = 2, VAT-7, and office 7 / 3 = 2, the one in Poznań. An office stays
  // for three entries while the form changes with each, so the pairs repeat after 15 entries.
  const Office& office = kOffices[(entry / 3) % std::size(kOffices)];
  upo += "  <Dokument>\n    <NIP1>" + EntryDigits(entry, 10, kDecimal) + "</NIP1>\n";
  upo += "    <KodFormularza kodSystemowy=\"" + std::string(form.systemCode) + "\" kodPodatku=\"" +
         std::string(form.tax) + "\" rodzajZobowiazania=\"Z\" wersjaSchemy=\"1-0E\">" +
         std::string(form.code) + "</KodFormularza>\n";
  upo += "    <Rok>2023</Rok>\n    <CelZlozenia>1</CelZlozenia>\n";
  upo +=
      "    <NumerReferencyjnyDokumentu>" + EntryDigits(entry, 32, kHex) + "</NumerReferencyjnyDokumentu>\n";
  // Digits from 0 to 5 in both places keep the seconds valid, at most 55.
  upo += "    <DataWplyniecia>2024-04-12T09:41:" + EntryDigits(entry, 2, "012345") + "." +
         EntryDigits(entry, 3, kDecimal) + "+02:00</DataWplyniecia>\n";
  // 43 characters and one "=" make 44, the Base64 length of 32 bytes.
  upo += "    <SkrotZlozonejStruktury>" + EntryDigits(entry, 43, kBase64) + "=</SkrotZlozonejStruktury>\n";
  upo += "    <NazwaStrukturyLogicznej>" + std::string(form.structure) + "</NazwaStrukturyLogicznej>\n";
  upo += "    <KodUrzedu>" + std::string(office.code) + "</KodUrzedu>\n";
  upo += "    <NazwaUrzedu>" + std::string(office.name) + "</NazwaUrzedu>\n  </Dokument>\n";
}

}  // namespace

// Both arguments are lower bounds. With padTo 0 and minEntries 3 it writes three entries; when
// padTo decides, it stops at the first entry that brings the text, tail included, to the target,
// so it overshoots by less than one entry. With both at 0 the document has no entries.
CollectiveUpoText CollectiveUpo(std::size_t padTo, std::size_t minEntries) {
  CollectiveUpoText upo;
  upo.text.reserve(padTo + kCollectiveTail.size());
  upo.text += kCollectiveHead;
  // Bounded: every round adds an entry.
  while (upo.entries < minEntries || upo.text.size() + kCollectiveTail.size() < padTo) {
    // The index passed is the count before the increment, so entries are numbered from 0 and the
    // count ends as the number written.
    AppendEntry(upo.text, upo.entries++);
  }
  upo.text += kCollectiveTail;
  return upo;
}

// When padTo is no more than the size of head and tail, no filler is added and the result may be
// longer than asked.
std::string SampleUpo(const UpoShape& shape) {
  std::size_t tailSize = 0;
  // The line break is counted too: with "\r\n" each tail line adds two bytes to its own length.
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

// Naming the type selects the other overload; the line break keeps its default.
std::string SampleUpo(std::size_t padTo) { return SampleUpo(UpoShape{padTo}); }

}  // namespace testgw
