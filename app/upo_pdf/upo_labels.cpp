/*
 * Looks a name up in a table built at compile time and gives its label, or the name itself when no
 * entry matches. Nothing is copied: a label from the table lasts as long as the program, while a
 * name handed back still points at the caller's characters, which must outlive the result.
 */
#include "app/upo_pdf/upo_labels.h"

#include <algorithm>
#include <array>

namespace app::pdf {
namespace {

struct KnownName {
  std::string_view name;
  std::string_view label;
};

// Elements and attributes of the receipts the gateway issues, single and collective.
constexpr std::array kKnownNames{
    KnownName{"NazwaPodmiotuPrzyjmujacego", "Nazwa podmiotu przyjmującego"},
    KnownName{"NumerReferencyjny", "Numer referencyjny"},
    KnownName{"NumerReferencyjnyDokumentu", "Numer referencyjny dokumentu"},
    KnownName{"SkrotDokumentu", "Skrót dokumentu"},
    KnownName{"SkrotZlozonejStruktury", "Skrót złożonej struktury"},
    KnownName{"NazwaStrukturyLogicznej", "Nazwa struktury logicznej"},
    KnownName{"KodFormularza", "Kod formularza"},
    KnownName{"NazwaPliku", "Nazwa pliku"},
    KnownName{"DataWplyniecia", "Data wpłynięcia"},
    KnownName{"StempelCzasu", "Stempel czasu"},
    KnownName{"Stempel", "Stempel"},
    KnownName{"Podmiot", "Podmiot"},
    KnownName{"Uwagi", "Uwagi"},
    KnownName{"Dokument", "Dokument"},
    KnownName{"NIP", "NIP"},
    KnownName{"NIP1", "NIP"},
    KnownName{"PESEL", "PESEL"},
    KnownName{"Rok", "Rok"},
    KnownName{"CelZlozenia", "Cel złożenia"},
    KnownName{"KodUrzedu", "Kod urzędu"},
    KnownName{"NazwaUrzedu", "Nazwa urzędu"},
    KnownName{"Uwierzytelnienie", "Dane uwierzytelniające"},
    KnownName{"DanePodatnika", "Dane podatnika"},
    KnownName{"ImiePierwsze", "Imię (pierwsze)"},
    KnownName{"Nazwisko", "Nazwisko"},
    KnownName{"DataUrodzenia", "Data urodzenia"},
    KnownName{"Kwota", "Kwota przychodu"},
    KnownName{"kodSystemowy", "Kod systemowy"},
    KnownName{"kodPodatku", "Kod podatku"},
    KnownName{"rodzajZobowiazania", "Rodzaj zobowiązania"},
    KnownName{"wersjaSchemy", "Wersja schemy"},
    KnownName{"Rola", "Rola"},
};

}  // namespace

// The match is exact, including case: "kodSystemowy" gives "Kod systemowy", but "KodSystemowy"
// comes back unchanged. NIP and NIP1 share a label, so a label does not lead back to one name.
std::string_view LabelFor(std::string_view localName) {
  // The scan stops at the first match, so a second entry for the same name would have no effect.
  const auto* known =
      std::ranges::find_if(kKnownNames, [&](const KnownName& entry) { return entry.name == localName; });
  return known != kKnownNames.end() ? known->label : localName;
}

}  // namespace app::pdf
