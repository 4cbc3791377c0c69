#pragma once
// The printed receipt's texts and the renderer's error messages, in one place.

#include <string_view>

namespace app::pdf::texts {

inline constexpr std::string_view kTitle = "Urzędowe Poświadczenie Odbioru Dokumentu Elektronicznego";
inline constexpr std::string_view kDocumentsTable = "Dokumenty";
inline constexpr std::string_view kEntryNumber = "Lp.";
// Over the second line of a form code: its tax code, the kind of liability and the schema version.
inline constexpr std::string_view kFormDetailsHeading = "Podatek · rodzaj · wersja";
inline constexpr std::string_view kSignature = "Podpis";
inline constexpr std::string_view kHashPrefix = "SHA-256 pliku UPO: ";
// "Strona N z M"
inline constexpr std::string_view kPagePrefix = "Strona ";
inline constexpr std::string_view kPageOf = " z ";
inline constexpr std::string_view kCreator = "requestupo";
// A value too long to print ends in "… (pominięto N znaków)", N the characters left out.
inline constexpr std::string_view kLeftOutPrefix = "… (pominięto ";
inline constexpr std::string_view kLeftOutSuffix = " znaków)";

inline constexpr std::string_view kUnreadableUpo = "the UPO cannot be read: ";
inline constexpr std::string_view kAtLine = " (line ";
inline constexpr std::string_view kNoReceipt = "the file holds no UPO: there is no Potwierdzenie element";
inline constexpr std::string_view kMoreThanOneReceipt =
    "the file holds more than one Potwierdzenie element: which is the UPO cannot be told";
// "the UPO is too large to print: more than LIMIT WHAT"
inline constexpr std::string_view kTooLargeToPrint = "the UPO is too large to print: more than ";
inline constexpr std::string_view kElementsAndAttributes = " elements and attributes";
inline constexpr std::string_view kAttributesInATag = " attributes in one element";
inline constexpr std::string_view kTextBytes = " bytes of text";
inline constexpr std::string_view kLevelsOfElements = " levels of elements inside one another";
inline constexpr std::string_view kTooManyTableCells =
    "the UPO cannot be printed: its Dokument entries hold too many different elements for one table";
inline constexpr std::string_view kRenderFailed = "the PDF cannot be made: ";

}  // namespace app::pdf::texts
