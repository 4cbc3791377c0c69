/*
 * Reads reference numbers in two ways: from a parsed tree, where FindReceipts picks the element
 * that ReferenceNumberOf then reads, and from raw bytes, through parser callbacks that build no
 * tree. The callbacks share one NumberReading and tell parent from child by depth alone, so each
 * start and end tag must be counted. Both ways compare local names, take only the text directly
 * inside the number element and trim the same blanks; a change to one of these rules belongs in
 * both.
 */
#include "app/upo_document/upo_receipt.h"

#include <cstring>

#include "foundation/xml/xml_walk.h"
#include "gateway/xml/xml_parse.h"

namespace app {
namespace {

constexpr std::string_view kReferenceNumberElement = "NumerReferencyjny";
constexpr std::string_view kXmlWhitespace = " \t\r\n";

// A saved file is bytes in the encoding its declaration names.
constexpr gate::xml::ParseOptions kFileParseOptions{.keepBlankText = true, .textIsUtf8 = false};

using base::xml::TextOf;

bool IsNamed(const xmlNode& element, std::string_view name) { return TextOf(element.name) == name; }

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kXmlWhitespace);
  if (first == std::string_view::npos) return {};
  // For " AB " the first match is 1 and the last 2, so the length is 2 + 1 - 1 = 2. The return
  // above ensures that the second search finds something.
  return std::string(text.substr(first, text.find_last_not_of(kXmlWhitespace) + 1 - first));
}

// The numbers in the order the parser meets them: a receipt opens, its NumerReferencyjny child
// opens one level deeper, the text directly inside that child is collected until it closes.
struct NumberReading {
  // Counts the open elements, the root being 1, which leaves 0 free to mean "none" in numberDepth.
  int depth = 0;
  std::vector<int> openReceipts;  // the depth of each receipt open around the parser's position
  int numberDepth = 0;            // of the NumerReferencyjny being read; 0 when none
  std::string number;
  std::vector<std::string> numbers;
};

NumberReading& ReadingOf(void* ctx) {
  return *static_cast<NumberReading*>(static_cast<xmlParserCtxt*>(ctx)->_private);
}

void OnStart(void* ctx, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
             int, const xmlChar**) {
  NumberReading& reading = ReadingOf(ctx);
  ++reading.depth;
  const std::string_view name = TextOf(localName);
  // Only the innermost open receipt can be the parent: with a receipt at depth 2, a number element
  // counts at depth 3 but not at 4.
  if (reading.numberDepth == 0 && name == kReferenceNumberElement && !reading.openReceipts.empty() &&
      reading.openReceipts.back() == reading.depth - 1) {
    reading.numberDepth = reading.depth;
    reading.number.clear();
  }
  if (name == kReceiptElement) reading.openReceipts.push_back(reading.depth);
}

void OnEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  NumberReading& reading = ReadingOf(ctx);
  if (!reading.openReceipts.empty() && reading.openReceipts.back() == reading.depth) {
    reading.openReceipts.pop_back();
  }
  // The depth is still that of the closing element, at least 1, so a numberDepth of 0 cannot
  // match. Decrementing earlier would break both comparisons.
  if (reading.numberDepth == reading.depth) {
    reading.numbers.push_back(Trimmed(reading.number));
    reading.numberDepth = 0;
  }
  --reading.depth;
}

void OnText(void* ctx, const xmlChar* text, int length) {
  NumberReading& reading = ReadingOf(ctx);
  // The parser may deliver one text in several calls, hence the appending. Text of an element
  // nested in the number arrives at a greater depth and is left out.
  if (reading.numberDepth != 0 && reading.numberDepth == reading.depth) {
    reading.number.append(base::xml::Chars(text), static_cast<std::size_t>(length));
  }
}

xmlSAXHandler NumberHandler() {
  xmlSAXHandler handler;
  std::memset(&handler, 0, sizeof handler);
  handler.startElementNs = OnStart;
  handler.endElementNs = OnEnd;
  handler.characters = OnText;
  // Blank text and CDATA sections have callbacks of their own, yet both are part of the number's
  // text.
  handler.ignorableWhitespace = OnText;
  handler.cdataBlock = OnText;
  return handler;
}

}  // namespace

ReceiptSearch FindReceipts(const xmlDoc& doc) {
  ReceiptSearch search;
  const xmlNode* root = xmlDocGetRootElement(&doc);
  for (const xmlNode* element = root; element != nullptr; element = base::xml::NextElement(*element, *root)) {
    if (!IsNamed(*element, kReceiptElement)) continue;
    if (search.receipt != nullptr) {
      search.moreThanOne = true;
      break;
    }
    search.receipt = element;
  }
  return search;
}

std::optional<std::string> ReferenceNumberOf(const xmlNode& receipt) {
  for (const xmlNode* child = receipt.children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE || !IsNamed(*child, kReferenceNumberElement)) continue;
    std::string text;
    for (const xmlNode* part = child->children; part != nullptr; part = part->next) {
      if (part->type == XML_TEXT_NODE || part->type == XML_CDATA_SECTION_NODE) text += TextOf(part->content);
    }
    // The first such child decides, even when it is empty: that gives an empty string, not
    // nullopt.
    return Trimmed(text);
  }
  return std::nullopt;
}

std::vector<std::string> ReceiptReferenceNumbers(std::string_view fileBytes) {
  static const xmlSAXHandler handler = NumberHandler();
  NumberReading reading;
  // All or nothing: numbers collected before the parser failed are dropped.
  if (!gate::xml::TryStreamDocument(fileBytes, kFileParseOptions, handler, &reading)) return {};
  return std::move(reading.numbers);
}

}  // namespace app
