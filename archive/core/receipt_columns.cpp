#include "archive/core/receipt_columns.h"

#include <array>
#include <utility>

#include "app/upo_document/upo_receipt.h"
#include "archive/core/archive_error.h"
#include "archive/core/archive_texts.h"
#include "gateway/xml/xml_parse.h"

namespace archive {
namespace {

constexpr std::string_view kEntryElement = "Dokument";
constexpr std::string_view kSystemCodeAttribute = "kodSystemowy";
constexpr std::string_view kXmlWhitespace = " \t\r\n";
// A saved file's bytes: the encoding comes from a byte order mark or the declaration.
constexpr gate::xml::ParseOptions kFileParseOptions{.keepBlankText = false, .textIsUtf8 = false};

using base::xml::TextOf;

bool IsElement(const xmlNode* node) { return node != nullptr && node->type == XML_ELEMENT_NODE; }

// The element's own text, blanks at either end left out; none when it is empty.
std::optional<std::string> OwnText(const xmlNode& element) {
  std::string text;
  for (const xmlNode* child = element.children; child != nullptr; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) text += TextOf(child->content);
  }
  const std::size_t first = text.find_first_not_of(kXmlWhitespace);
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = text.find_last_not_of(kXmlWhitespace);
  return text.substr(first, last - first + 1);
}

std::optional<std::string> AttributeText(const xmlNode& element, std::string_view name) {
  for (const xmlAttr* attribute = element.properties; attribute != nullptr; attribute = attribute->next) {
    if (TextOf(attribute->name) != name) continue;
    std::string value;
    for (const xmlNode* child = attribute->children; child != nullptr; child = child->next) {
      value += TextOf(child->content);
    }
    return value;
  }
  return std::nullopt;
}

// Which column each item of an entry (or of a single receipt) fills.
using DocumentField = std::optional<std::string> ReceiptDocument::*;
struct NamedField {
  std::string_view element;
  DocumentField field;
};
constexpr std::array kDocumentFields{
    NamedField{"NIP", &ReceiptDocument::nip},
    NamedField{"NIP1", &ReceiptDocument::nip},
    NamedField{"KodFormularza", &ReceiptDocument::form},
    NamedField{"Rok", &ReceiptDocument::year},
    NamedField{"CelZlozenia", &ReceiptDocument::purpose},
    NamedField{"NumerReferencyjnyDokumentu", &ReceiptDocument::documentRefId},
    NamedField{"DataWplyniecia", &ReceiptDocument::receivedAt},
    NamedField{"KodUrzedu", &ReceiptDocument::officeCode},
    NamedField{"NazwaUrzedu", &ReceiptDocument::officeName},
};

// Fills `document` from the element children of `parent`; the first of each kind counts.
void ReadDocumentItems(const xmlNode& parent, ReceiptDocument& document) {
  for (const xmlNode* child = parent.children; child != nullptr; child = child->next) {
    if (!IsElement(child)) continue;
    for (const NamedField& named : kDocumentFields) {
      if (TextOf(child->name) != named.element || document.*named.field) continue;
      document.*named.field = OwnText(*child);
      if (named.field == &ReceiptDocument::form)
        document.systemCode = AttributeText(*child, kSystemCodeAttribute);
    }
  }
}

}  // namespace

ReceiptColumns ReadReceiptColumns(std::string_view upoFileBytes) {
  gate::xml::ParseFailure failure;
  const base::xml::DocPtr doc = gate::xml::TryParseDocument(upoFileBytes, kFileParseOptions, failure);
  if (!doc) {
    throw ArchiveError(FaultKind::Refused, std::string(texts::kNotXml) + failure.reason + " (line " +
                                               std::to_string(failure.line) + ")");
  }
  const xmlNode* receipt = app::FindReceipts(*doc).receipt;
  if (receipt == nullptr) throw ArchiveError(FaultKind::Refused, std::string(texts::kNoReceipt));

  ReceiptColumns columns;
  for (const xmlNode* child = receipt->children; child != nullptr; child = child->next) {
    if (!IsElement(child)) continue;
    const std::string_view name = TextOf(child->name);
    if (name == "NumerReferencyjny" && !columns.refId) columns.refId = OwnText(*child);
    if (name == "NazwaPodmiotuPrzyjmujacego" && !columns.receivingEntity)
      columns.receivingEntity = OwnText(*child);
    if (name == "StempelCzasu" && !columns.timeStamp) columns.timeStamp = OwnText(*child);
    if (name == kEntryElement) ReadDocumentItems(*child, columns.documents.emplace_back());
  }
  if (columns.documents.empty()) ReadDocumentItems(*receipt, columns.documents.emplace_back());
  return columns;
}

}  // namespace archive
