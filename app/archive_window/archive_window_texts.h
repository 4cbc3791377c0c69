/*
 * Holds the window's Polish wording as compile-time views of string literals, so each view stays
 * valid for the whole run. FilingModel turns its texts into Qt strings as UTF-8, so the literals
 * must be stored and compiled in that encoding. Its headers index kColumns by column number while
 * its cells cast the same number to archive::FilingColumn, so the array must keep that enum's
 * order and have an entry for each column. Texts with %1 and higher are patterns to be filled in;
 * those ending in a colon and a space lead into a detail.
 */
#pragma once
// Every title, label and message of the archive window, in one place.

#include <string_view>

namespace app::archive_texts {

inline constexpr std::string_view kCaption = "requestUPO - archiwum UPO";

// Asking.
inline constexpr std::string_view kRefIdLabel = "Numer referencyjny [RefId:]";
inline constexpr std::string_view kGatewayLabel = "Bramka";
inline constexpr std::string_view kLanguageLabel = "Język";
inline constexpr std::string_view kRoadLabel = "Sposób";
inline constexpr std::string_view kRoadRio = "RIO";
inline constexpr std::string_view kRoadSoap = "Soap";
inline constexpr std::string_view kAsk = "Pobierz UPO";
inline constexpr std::string_view kCancelAsk = "Anuluj";
inline constexpr std::string_view kBusyLabel = "Trwa zapytanie";
inline constexpr std::string_view kAskStatusLabel = "Status";
// %1 takes the reference number being asked about.
inline constexpr std::string_view kAsking = "Pytam bramkę o UPO %1 ...";
inline constexpr std::string_view kAskCancelled = "Zapytanie anulowane";
inline constexpr std::string_view kUpoReceived = "UPO odebrane i zapisane w archiwum";
// The final space belongs to the text: it parts the colon from the reason that follows. The same
// holds for kNotRecorded and the archive's faults below.
inline constexpr std::string_view kNoUpoYet = "Brak UPO: ";
inline constexpr std::string_view kNotRecorded = "Nie zapisano w archiwum: ";
inline constexpr std::string_view kEmptyRefId = "Podaj numer referencyjny";

// Finding.
inline constexpr std::string_view kSearchLabel = "Szukaj (numer, NIP, formularz, urząd)";
inline constexpr std::string_view kStatusFilterLabel = "Status";
inline constexpr std::string_view kYearFilterLabel = "Rok";
inline constexpr std::string_view kGatewayFilterLabel = "Bramka";
inline constexpr std::string_view kAny = "wszystkie";
inline constexpr std::string_view kRefresh = "Odśwież";
inline constexpr std::string_view kImport = "Importuj";
inline constexpr std::string_view kImportFiles = "Pliki ...";
inline constexpr std::string_view kImportFolder = "Folder ...";
inline constexpr std::string_view kTableLabel = "Złożone dokumenty";

// The table's columns, in order.
inline constexpr std::string_view kColumns[] = {
    "Numer referencyjny", "Bramka", "NIP",    "Formularz",         "Rok",
    "Data wpływu",        "Status", "Podpis", "Ostatnie zapytanie"};
// StatusText picks among these three; kStatusFailed also covers a status value that matches none
// of its cases.
inline constexpr std::string_view kStatusReceived = "odebrane";
inline constexpr std::string_view kStatusPending = "oczekujące";
inline constexpr std::string_view kStatusFailed = "nieudane";
// VerdictText returns this for Unchecked, and for a value that matches none of its cases.
inline constexpr std::string_view kVerdictUnchecked = "";
inline constexpr std::string_view kVerdictInvalid = "nieważny";
inline constexpr std::string_view kVerdictOwnCertificate = "zgodny z certyfikatem";
inline constexpr std::string_view kVerdictTrusted = "ważny, zaufany";
// Takes the place of a date in the last-asked column when the stored time is 0.
inline constexpr std::string_view kNeverAsked = "import";

// The selected filing.
inline constexpr std::string_view kXmlLabel = "UPO (XML)";
inline constexpr std::string_view kSaveUpo = "Zapisz UPO";
inline constexpr std::string_view kSavePdf = "Zapisz PDF";
inline constexpr std::string_view kCheckSignature = "Sprawdź podpis";
inline constexpr std::string_view kAskAgain = "Zapytaj ponownie";
inline constexpr std::string_view kVerdictLabel = "Podpis";
inline constexpr std::string_view kHistoryLabel = "Historia zapytań";
inline constexpr std::string_view kHistoryColumns[] = {"Czas", "Sposób", "Język", "Status", "Opis statusu"};
inline constexpr std::string_view kSaveUpoTitle = "Gdzie zapisać UPO";
inline constexpr std::string_view kSavePdfTitle = "Gdzie zapisać PDF";
inline constexpr std::string_view kXmlFilter = "XML (*.xml)";
inline constexpr std::string_view kPdfFilter = "PDF (*.pdf)";
// A complete message, unlike kNoUpoYet, which expects a reason after it.
inline constexpr std::string_view kNoUpoHeld = "Brak UPO w archiwum";
// %1 is the trusted certificate and %2 the signer. In kSignatureOwn the signer is %1, so the two
// patterns need different argument lists.
inline constexpr std::string_view kSignatureTrusted =
    "Podpis ważny; sprawdzony do zaufanego certyfikatu %1; podpisał: %2";
// A weaker result than kSignatureTrusted: the signature fits the certificate enclosed with it, but
// that certificate was not traced to a trusted one.
inline constexpr std::string_view kSignatureOwn =
    "Podpis zgodny z dołączonym certyfikatem; nie sprawdzono zaufanego certyfikatu; podpisał: %1";
inline constexpr std::string_view kSignatureInvalid = "Podpis NIEWAŻNY: %1";
inline constexpr std::string_view kStoredUpoDamaged =
    "zapisany UPO nie zgadza się ze swoim skrótem SHA-256: jest uszkodzony";
// %1 is the earliest time at which the gateway wants to be asked again.
inline constexpr std::string_view kRetryNotBefore = "Bramka prosi o ponowienie nie wcześniej niż %1";
inline constexpr std::string_view kNotPending = "Ponownie pyta się tylko o UPO oczekujące";

// Importing.
inline constexpr std::string_view kImportTitle = "Import UPO";
inline constexpr std::string_view kImportProgress = "Importuję zapisane UPO ...";
inline constexpr std::string_view kImportFilesTitle = "Wybierz pliki UPO";
inline constexpr std::string_view kImportFolderTitle = "Wybierz folder z UPO";
// Four counts in fixed order: imported, already archived, rejected, unreadable. With 5, 2, 0 and 1
// it reads "Zaimportowano: 5, już w archiwum: 2, odrzucono: 0, nieczytelne: 1".
inline constexpr std::string_view kImportSummary =
    "Zaimportowano: %1, już w archiwum: %2, odrzucono: %3, nieczytelne: %4";
// The leading space lets this follow kImportSummary directly.
inline constexpr std::string_view kImportStopped = " (przerwano)";

// The archive's faults.
inline constexpr std::string_view kArchiveUnreachable = "Archiwum jest nieosiągalne: ";
inline constexpr std::string_view kArchiveLocked = "Archiwum jest zablokowane przez inny program: ";
inline constexpr std::string_view kArchiveNewer = "Archiwum pochodzi z nowszej wersji programu: ";
inline constexpr std::string_view kArchiveFault = "Błąd archiwum: ";
inline constexpr std::string_view kArchiveOff = "Archiwum jest wyłączone (UPO_ARCHIVE lub plik konfiguracji)";

}  // namespace app::archive_texts
