#pragma once
// The printed receipt's texts and the renderer's error messages, in one place.

#include <string_view>

namespace app::pdf::texts {

inline constexpr std::string_view kTitle = "Urzędowe Poświadczenie Odbioru Dokumentu Elektronicznego";
inline constexpr std::string_view kDocumentsTable = "Dokumenty";
inline constexpr std::string_view kEntryNumber = "Lp.";
inline constexpr std::string_view kSignature = "Podpis";
inline constexpr std::string_view kHashPrefix = "SHA-256 pliku UPO: ";
// "Strona N z M"
inline constexpr std::string_view kPagePrefix = "Strona ";
inline constexpr std::string_view kPageOf = " z ";
inline constexpr std::string_view kCreator = "requestupo";

inline constexpr std::string_view kUnreadableUpo = "the UPO cannot be read: ";
inline constexpr std::string_view kAtLine = " (line ";
inline constexpr std::string_view kNoReceipt = "the file holds no UPO: there is no Potwierdzenie element";
inline constexpr std::string_view kMoreThanOneReceipt =
    "the file holds more than one Potwierdzenie element: which is the UPO cannot be told";
inline constexpr std::string_view kRenderFailed = "the PDF cannot be made: ";

}  // namespace app::pdf::texts
