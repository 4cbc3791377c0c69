#include "archive/core/receipt_columns.h"

#include <array>
#include <cstring>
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

std::optional<std::string> Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kXmlWhitespace);
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t last = text.find_last_not_of(kXmlWhitespace);
  return std::string(text.substr(first, last - first + 1));
}

// The element's own text, blanks at either end left out; none when it is empty.
std::optional<std::string> OwnText(const xmlNode& element) {
  std::string text;
  for (const xmlNode* child = element.children; child != nullptr; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) text += TextOf(child->content);
  }
  return Trimmed(text);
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

// The column of `Record` an item fills, by the name of the element that holds it.
template <class Record>
struct NamedField {
  std::string_view element;
  std::optional<std::string> Record::*field;
};

// Each item of an entry (or of a single receipt).
constexpr std::array kDocumentFields{
    NamedField<ReceiptDocument>{"NIP", &ReceiptDocument::nip},
    NamedField<ReceiptDocument>{"NIP1", &ReceiptDocument::nip},
    NamedField<ReceiptDocument>{"KodFormularza", &ReceiptDocument::form},
    NamedField<ReceiptDocument>{"Rok", &ReceiptDocument::year},
    NamedField<ReceiptDocument>{"CelZlozenia", &ReceiptDocument::purpose},
    NamedField<ReceiptDocument>{"NumerReferencyjnyDokumentu", &ReceiptDocument::documentRefId},
    NamedField<ReceiptDocument>{"DataWplyniecia", &ReceiptDocument::receivedAt},
    NamedField<ReceiptDocument>{"KodUrzedu", &ReceiptDocument::officeCode},
    NamedField<ReceiptDocument>{"NazwaUrzedu", &ReceiptDocument::officeName},
};

// The receipt's own items.
constexpr std::array kReceiptFields{
    NamedField<ReceiptColumns>{"NumerReferencyjny", &ReceiptColumns::refId},
    NamedField<ReceiptColumns>{"NazwaPodmiotuPrzyjmujacego", &ReceiptColumns::receivingEntity},
    NamedField<ReceiptColumns>{"StempelCzasu", &ReceiptColumns::timeStamp},
};

// Fills `document` from the element children of `parent`; the first of each kind counts.
void ReadDocumentItems(const xmlNode& parent, ReceiptDocument& document) {
  for (const xmlNode* child = parent.children; child != nullptr; child = child->next) {
    if (!IsElement(child)) continue;
    for (const auto& named : kDocumentFields) {
      if (TextOf(child->name) != named.element || document.*named.field) continue;
      document.*named.field = OwnText(*child);
      if (named.field == &ReceiptDocument::form)
        document.systemCode = AttributeText(*child, kSystemCodeAttribute);
    }
  }
}

// The same columns read as the parser meets them, without a tree: most of the time recording
// takes to read a receipt went into building one, and a collective receipt's tree is many times
// its bytes. The first receipt opens, each of its items and entries one level deeper, each entry's
// items one level deeper still; the text directly inside an item is collected until it closes.
// An item whose value is more than one run of text (a section, a comment or an element inside
// it) or an attribute with a reference in it is left to the tree, whose dropping of blanks
// between such parts this reading does not repeat.
struct ColumnReading {
  int depth = 0;
  int receiptDepth = 0;  // of the first receipt while it is open
  bool receiptRead = false;
  int entryDepth = 0;            // of the entry being read; 0 when none
  ReceiptDocument receiptItems;  // a single receipt's items, which are its own
  ReceiptColumns columns;
  std::optional<std::string>* item = nullptr;  // where the text being collected goes
  int itemDepth = 0;
  std::string text;
  bool needsTree = false;
};

ColumnReading& ReadingOf(void* ctx) {
  return *static_cast<ColumnReading*>(static_cast<xmlParserCtxt*>(ctx)->_private);
}

// The value of attribute `name` among SAX2's (local name, prefix, URI, value, end) fives.
std::optional<std::string> AttributeValue(ColumnReading& reading, int count, const xmlChar** attributes,
                                          std::string_view name) {
  for (int i = 0; i < count; ++i) {
    const xmlChar** attribute = attributes + static_cast<std::ptrdiff_t>(i) * 5;
    if (TextOf(attribute[0]) != name) continue;
    const std::string value(base::xml::Chars(attribute[3]),
                            static_cast<std::size_t>(attribute[4] - attribute[3]));
    if (value.find('&') != std::string::npos) reading.needsTree = true;
    return value;
  }
  return std::nullopt;
}

void CollectInto(ColumnReading& reading, std::optional<std::string>& item) {
  reading.item = &item;
  reading.itemDepth = reading.depth;
  reading.text.clear();
}

void OnStart(void* ctx, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**,
             int attributeCount, int, const xmlChar** attributes) {
  ColumnReading& reading = ReadingOf(ctx);
  ++reading.depth;
  if (reading.item != nullptr) reading.needsTree = true;  // an element inside an item
  const std::string_view name = TextOf(localName);
  if (reading.receiptDepth == 0) {
    if (!reading.receiptRead && name == app::kReceiptElement) reading.receiptDepth = reading.depth;
    return;
  }
  ReceiptDocument* document = nullptr;
  if (reading.depth == reading.receiptDepth + 1) {
    for (const auto& named : kReceiptFields) {
      if (name == named.element && !(reading.columns.*named.field))
        CollectInto(reading, reading.columns.*named.field);
    }
    if (name == kEntryElement) {
      reading.entryDepth = reading.depth;
      reading.columns.documents.emplace_back();
      return;
    }
    document = &reading.receiptItems;
  } else if (reading.entryDepth != 0 && reading.depth == reading.entryDepth + 1) {
    document = &reading.columns.documents.back();
  }
  if (document == nullptr) return;
  for (const auto& named : kDocumentFields) {
    if (name != named.element || document->*named.field) continue;
    CollectInto(reading, document->*named.field);
    if (named.field == &ReceiptDocument::form)
      document->systemCode = AttributeValue(reading, attributeCount, attributes, kSystemCodeAttribute);
  }
}

void OnEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  ColumnReading& reading = ReadingOf(ctx);
  if (reading.item != nullptr && reading.itemDepth == reading.depth) {
    *reading.item = Trimmed(reading.text);
    reading.item = nullptr;
  }
  if (reading.entryDepth == reading.depth) reading.entryDepth = 0;
  if (reading.receiptDepth == reading.depth) {
    reading.receiptDepth = 0;
    reading.receiptRead = true;
  }
  --reading.depth;
}

void OnText(void* ctx, const xmlChar* text, int length) {
  ColumnReading& reading = ReadingOf(ctx);
  if (reading.item != nullptr) reading.text.append(base::xml::Chars(text), static_cast<std::size_t>(length));
}

// A section, a comment or an instruction inside an item.
void OnOtherPart(ColumnReading& reading) {
  if (reading.item != nullptr) reading.needsTree = true;
}
void OnSection(void* ctx, const xmlChar*, int) { OnOtherPart(ReadingOf(ctx)); }
void OnComment(void* ctx, const xmlChar*) { OnOtherPart(ReadingOf(ctx)); }
void OnInstruction(void* ctx, const xmlChar*, const xmlChar*) { OnOtherPart(ReadingOf(ctx)); }

xmlSAXHandler ColumnHandler() {
  xmlSAXHandler handler;
  std::memset(&handler, 0, sizeof handler);
  handler.startElementNs = OnStart;
  handler.endElementNs = OnEnd;
  handler.characters = OnText;
  handler.cdataBlock = OnSection;
  handler.comment = OnComment;
  handler.processingInstruction = OnInstruction;
  return handler;
}

}  // namespace

ReceiptColumns ReadReceiptColumns(std::string_view upoFileBytes) {
  static const xmlSAXHandler handler = ColumnHandler();
  ColumnReading reading;
  // Text that is refused or not well-formed is read again as a tree, which says why.
  if (!gate::xml::TryStreamDocument(upoFileBytes, kFileParseOptions, handler, &reading) || reading.needsTree)
    return ReadReceiptColumnsFromTree(upoFileBytes);
  if (!reading.receiptRead) throw ArchiveError(FaultKind::Refused, std::string(texts::kNoReceipt));
  if (reading.columns.documents.empty()) reading.columns.documents.push_back(std::move(reading.receiptItems));
  return std::move(reading.columns);
}

ReceiptColumns ReadReceiptColumnsFromTree(std::string_view upoFileBytes) {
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
    for (const auto& named : kReceiptFields) {
      if (name == named.element && !(columns.*named.field)) columns.*named.field = OwnText(*child);
    }
    if (name == kEntryElement) ReadDocumentItems(*child, columns.documents.emplace_back());
  }
  if (columns.documents.empty()) ReadDocumentItems(*receipt, columns.documents.emplace_back());
  return columns;
}

}  // namespace archive
