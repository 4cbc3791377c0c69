/*
 * Builds receipt XML by joining strings. Nothing is escaped, so the values passed in must already
 * be fit for XML. The overload for one entry wraps it in a vector and hands it to the collective
 * one, which writes the header, one Dokument per entry in the order given, and a fixed time stamp.
 * Equal arguments therefore give equal bytes.
 */
#pragma once
// Small receipts with chosen values, for the archive's tests.

#include <string>
#include <vector>

namespace archivetest {

struct Entry {
  std::string nip = "5260001246";
  std::string form = "PIT-37";
  std::string year = "2023";
  std::string receivedAt = "2024-04-12T09:41:33.120+02:00";
  std::string officeCode = "1471";
};

// A collective receipt for `refId` holding `entries`; `language` changes a text, so that the same
// filing's receipts in other languages have other bytes.
inline std::string ReceiptWith(const std::string& refId, const std::vector<Entry>& entries,
                               const std::string& language = "pl") {
  std::string upo =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Potwierdzenie xmlns=\"http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/UPO/\">\n"
      "  <NazwaPodmiotuPrzyjmujacego>Ministerstwo Finansów (" +
      language +
      ")</NazwaPodmiotuPrzyjmujacego>\n"
      "  <NumerReferencyjny>" +
      refId + "</NumerReferencyjny>\n";
  int n = 0;
  for (const Entry& entry : entries) {
    upo += "  <Dokument>\n    <NIP1>" + entry.nip + "</NIP1>\n";
    upo += "    <KodFormularza kodSystemowy=\"" + entry.form + " (29)\">" + entry.form + "</KodFormularza>\n";
    upo += "    <Rok>" + entry.year + "</Rok>\n    <CelZlozenia>1</CelZlozenia>\n";
    // Counts from 0 in entry order: for refId REF two entries get REF-0 and REF-1, so the
    // documents of one receipt stay distinct even when their entries are equal.
    upo += "    <NumerReferencyjnyDokumentu>" + refId + "-" + std::to_string(n++) +
           "</NumerReferencyjnyDokumentu>\n";
    upo += "    <DataWplyniecia>" + entry.receivedAt + "</DataWplyniecia>\n";
    upo += "    <KodUrzedu>" + entry.officeCode + "</KodUrzedu>\n";
    upo += "    <NazwaUrzedu>Urząd Skarbowy Warszawa-Śródmieście</NazwaUrzedu>\n  </Dokument>\n";
  }
  upo += "  <StempelCzasu>2024-04-12T09:41:35.000+02:00</StempelCzasu>\n</Potwierdzenie>\n";
  return upo;
}

// With refId alone, the default Entry gives a receipt with one PIT-37 document.
inline std::string ReceiptWith(const std::string& refId, const Entry& entry = {},
                               const std::string& language = "pl") {
  return ReceiptWith(refId, std::vector<Entry>{entry}, language);
}

}  // namespace archivetest
