#pragma once
// What a UPO says, in the columns the archive searches: the receipt's own items, and each
// `Dokument` of a collective receipt as an entry of its own (a single receipt gives one entry, made
// of the receipt's own items).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

struct ReceiptDocument {
  std::optional<std::string> nip;
  std::optional<std::string> form;        // KodFormularza
  std::optional<std::string> systemCode;  // its kodSystemowy
  std::optional<std::string> year;        // Rok
  std::optional<std::string> purpose;     // CelZlozenia
  std::optional<std::string> documentRefId;
  std::optional<std::string> receivedAt;  // DataWplyniecia, as the receipt writes it
  std::optional<std::string> officeCode;
  std::optional<std::string> officeName;
};

struct ReceiptColumns {
  std::optional<std::string> refId;  // NumerReferencyjny
  std::optional<std::string> receivingEntity;
  std::optional<std::string> timeStamp;  // StempelCzasu
  std::vector<ReceiptDocument> documents;
};

// Reads the receipt (`Potwierdzenie`, at the root or inside a signature's object) of a UPO file's
// bytes. Raises ArchiveError (FaultKind::Refused) saying why when the bytes are not XML or hold no
// receipt.
ReceiptColumns ReadReceiptColumns(std::string_view upoFileBytes);

// The same reading over the whole parsed tree: what ReadReceiptColumns hands a text over to when a
// value is more than one run of text. Public so that checks can hold the two readings to each
// other; recording uses ReadReceiptColumns.
ReceiptColumns ReadReceiptColumnsFromTree(std::string_view upoFileBytes);

}  // namespace archive
