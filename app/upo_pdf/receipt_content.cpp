#include "app/upo_pdf/receipt_content.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "app/upo_document/upo_receipt.h"
#include "app/upo_pdf/print_limits.h"
#include "app/upo_pdf/printed_value.h"
#include "app/upo_pdf/upo_labels.h"
#include "app/upo_pdf/upo_pdf_texts.h"
#include "foundation/exception.h"
#include "foundation/xml/xml_ptr.h"
#include "foundation/xml/xml_walk.h"

namespace app::pdf {
namespace {

constexpr std::string_view kEntryElement = "Dokument";
// The receipt's enveloped signature proves it; it is not part of what it says.
constexpr std::string_view kSignatureNamespace = "http://www.w3.org/2000/09/xmldsig#";
constexpr std::string_view kAttributeSeparator = ": ";
// Ten times the cells of a collective UPO of 20 MiB.
constexpr std::size_t kMaxTableCells = 4'000'000;

std::string_view LocalName(const xmlNode& node) { return base::xml::Chars(node.name); }

bool IsElement(const xmlNode* node) { return node != nullptr && node->type == XML_ELEMENT_NODE; }

bool IsSignatureElement(const xmlNode& node) {
  return node.ns != nullptr && node.ns->href != nullptr &&
         base::xml::Chars(node.ns->href) == kSignatureNamespace;
}

bool IsEntry(const xmlNode* node) { return IsElement(node) && LocalName(*node) == kEntryElement; }

// The elements that count as content, in document order.
std::vector<const xmlNode*> ContentChildren(const xmlNode& parent) {
  std::vector<const xmlNode*> children;
  for (const xmlNode* child = parent.children; child != nullptr; child = child->next) {
    if (IsElement(child) && !IsSignatureElement(*child)) children.push_back(child);
  }
  return children;
}

// The printed value's text; `cuts` counts the values that were too long to print whole.
std::string Printed(PrintedValue& value, std::size_t& cuts) {
  if (value.Cut()) ++cuts;
  return value.Take();
}

// The element's own text, without that of the elements inside it.
void AppendOwnText(const xmlNode& element, PrintedValue& value) {
  for (const xmlNode* child = element.children; child != nullptr; child = child->next) {
    if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
        child->content != nullptr) {
      value.Append(base::xml::Chars(child->content));
    }
  }
}

void AppendAttributeValue(const xmlAttr& attribute, PrintedValue& value) {
  for (const xmlNode* child = attribute.children; child != nullptr; child = child->next) {
    if (child->content != nullptr) value.Append(base::xml::Chars(child->content));
  }
}

std::string OwnText(const xmlNode& element, std::size_t& cuts) {
  PrintedValue value;
  AppendOwnText(element, value);
  return Printed(value, cuts);
}

std::string AttributeValue(const xmlAttr& attribute, std::size_t& cuts) {
  PrintedValue value;
  AppendAttributeValue(attribute, value);
  return Printed(value, cuts);
}

void AppendLabel(std::string_view name, PrintedValue& line) {
  line.Append(std::string(LabelFor(name)).append(kAttributeSeparator));
}

// An element inside an entry's field, at `depth`, in one line: its text and its attributes, then
// each element inside it labelled and written the same way, in document order.
void AppendNested(const xmlNode& top, PrintedValue& line, int depth) {
  base::xml::ElementWalk walk(top);
  bool more = true;
  while (more) {
    const xmlNode& element = walk.Element();
    const bool content = walk.Depth() == 0 || !IsSignatureElement(element);
    if (content) {
      CheckDepth(depth + walk.Depth());
      if (walk.Depth() > 0) AppendLabel(LocalName(element), line);
      AppendOwnText(element, line);
      for (const xmlAttr* attribute = element.properties; attribute != nullptr; attribute = attribute->next) {
        AppendLabel(base::xml::Chars(attribute->name), line);
        AppendAttributeValue(*attribute, line);
      }
    }
    more = walk.Next(content);
  }
}

EntryField Field(const xmlNode& element, int depth, std::size_t& cuts) {
  EntryField field{OwnText(element, cuts), {}};
  for (const xmlAttr* attribute = element.properties; attribute != nullptr; attribute = attribute->next) {
    field.details.push_back(
        FieldDetail{std::string(base::xml::Chars(attribute->name)), AttributeValue(*attribute, cuts)});
  }
  for (const xmlNode* child : ContentChildren(element)) {
    PrintedValue line;
    AppendNested(*child, line, depth + 1);
    field.details.push_back(FieldDetail{std::string(LocalName(*child)), Printed(line, cuts)});
  }
  return field;
}

// A second element of the same name in one entry joins the first.
void Join(EntryField& field, EntryField&& more) {
  if (!field.text.empty() && !more.text.empty()) field.text += '\n';
  field.text += more.text;
  for (FieldDetail& detail : more.details) field.details.push_back(std::move(detail));
}

// Entries next to each other among the content elements of one parent make one table: these are
// the entries from `first` on.
std::vector<const xmlNode*> EntriesFrom(const xmlNode& first) {
  std::vector<const xmlNode*> entries;
  for (const xmlNode* node = &first; node != nullptr; node = node->next) {
    if (!IsElement(node) || IsSignatureElement(*node)) continue;
    if (!IsEntry(node)) break;
    entries.push_back(node);
  }
  return entries;
}

// Whether `entry` is the first of its table: no entry comes before it among its parent's content.
bool BeginsTable(const xmlNode& entry) {
  for (const xmlNode* node = entry.prev; node != nullptr; node = node->prev) {
    if (IsElement(node) && !IsSignatureElement(*node)) return !IsEntry(node);
  }
  return true;
}

class ReceiptReader {
 public:
  // The receipt's content in document order; the receipt's own children are at depth 0.
  ReceiptContent Read(const xmlNode& receipt) {
    base::xml::ElementWalk walk(receipt);
    bool enter = true;
    while (walk.Next(enter)) {
      const xmlNode& element = walk.Element();
      const int depth = walk.Depth() - 1;
      enter = false;
      if (IsSignatureElement(element)) continue;
      CheckDepth(depth);
      if (!IsEntry(&element)) {
        enter = AddElement(element, depth);
      } else if (BeginsTable(element)) {
        AddTable(EntriesFrom(element), depth);
      }
    }
    return std::move(content_);
  }

 private:
  // Whether the elements inside it follow.
  bool AddElement(const xmlNode& element, int depth) {
    const bool holdsElements = !ContentChildren(element).empty();
    content_.blocks.emplace_back(ReceiptRow{depth, std::string(LabelFor(LocalName(element))),
                                            OwnText(element, content_.valuesCut), holdsElements});
    for (const xmlAttr* attribute = element.properties; attribute != nullptr; attribute = attribute->next) {
      content_.blocks.emplace_back(ReceiptRow{depth + 1,
                                              std::string(LabelFor(base::xml::Chars(attribute->name))),
                                              AttributeValue(*attribute, content_.valuesCut)});
    }
    return holdsElements;
  }

  void AddTable(const std::vector<const xmlNode*>& entries, int depth) {
    // The columns: every name any entry holds, in the order they first appear.
    std::vector<std::string_view> names;
    std::unordered_map<std::string_view, std::size_t> columnOf;
    for (const xmlNode* entry : entries) {
      for (const xmlNode* field : ContentChildren(*entry)) {
        if (columnOf.emplace(LocalName(*field), names.size()).second) names.push_back(LocalName(*field));
      }
    }
    // Entries that each hold other names would make a table mostly of empty cells.
    if (names.size() > kMaxTableCells / entries.size()) throw base::Exception(texts::kTooManyTableCells);
    ReceiptTable table;
    table.columnNames.reserve(names.size());
    table.columnLabels.reserve(names.size());
    for (const std::string_view name : names) {
      table.columnNames.emplace_back(name);
      table.columnLabels.emplace_back(LabelFor(name));
    }
    table.rows.reserve(entries.size());
    for (const xmlNode* entry : entries) {
      std::vector<EntryField> fields(names.size());
      for (const xmlNode* field : ContentChildren(*entry)) {
        Join(fields[columnOf.at(LocalName(*field))], Field(*field, depth + 1, content_.valuesCut));
      }
      table.rows.push_back(std::move(fields));
    }
    content_.blocks.emplace_back(std::move(table));
  }

  ReceiptContent content_;
};

}  // namespace

ReceiptContent ReadReceipt(const xmlDoc& doc) {
  const ReceiptSearch search = FindReceipts(doc);
  if (search.receipt == nullptr) throw base::Exception(texts::kNoReceipt);
  // A verdict on the signature speaks of one receipt; printing one of several could show another.
  if (search.moreThanOne) throw base::Exception(texts::kMoreThanOneReceipt);
  return ReceiptReader().Read(*search.receipt);
}

}  // namespace app::pdf
