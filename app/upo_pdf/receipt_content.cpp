#include "app/upo_pdf/receipt_content.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "app/upo_document/upo_receipt.h"
#include "app/upo_pdf/upo_labels.h"
#include "app/upo_pdf/upo_pdf_texts.h"
#include "gateway/base/errors.h"
#include "gateway/xml/xml_ptr.h"

namespace app::pdf {
namespace {

constexpr std::string_view kEntryElement = "Dokument";
// The receipt's enveloped signature proves it; it is not part of what it says.
constexpr std::string_view kSignatureNamespace = "http://www.w3.org/2000/09/xmldsig#";
constexpr std::string_view kXmlWhitespace = " \t\r\n";
constexpr std::string_view kAttributeSeparator = ": ";
constexpr std::string_view kNestedSeparator = "; ";

std::string_view LocalName(const xmlNode& node) { return gate::xml::Chars(node.name); }

bool IsElement(const xmlNode* node) { return node != nullptr && node->type == XML_ELEMENT_NODE; }

bool IsSignatureElement(const xmlNode& node) {
  return node.ns != nullptr && node.ns->href != nullptr &&
         gate::xml::Chars(node.ns->href) == kSignatureNamespace;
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

// Runs of blanks and line breaks become one blank; a printout has no use for the indentation.
void AppendCollapsed(std::string& out, std::string_view text) {
  bool pendingBlank = !out.empty();
  for (const char c : text) {
    if (kXmlWhitespace.find(c) != std::string_view::npos) {
      pendingBlank = !out.empty();
      continue;
    }
    if (pendingBlank) out += ' ';
    pendingBlank = false;
    out += c;
  }
}

// The element's own text, without that of the elements inside it.
std::string OwnText(const xmlNode& element) {
  std::string text;
  for (const xmlNode* child = element.children; child != nullptr; child = child->next) {
    if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
        child->content != nullptr) {
      AppendCollapsed(text, gate::xml::Chars(child->content));
    }
  }
  return text;
}

std::string AttributeValue(const xmlAttr& attribute) {
  std::string value;
  for (const xmlNode* child = attribute.children; child != nullptr; child = child->next) {
    if (child->content != nullptr) AppendCollapsed(value, gate::xml::Chars(child->content));
  }
  return value;
}

// An entry's cell: the element's text, then its attributes and the elements inside it, labelled.
std::string CellText(const xmlNode& element) {
  std::string cell = OwnText(element);
  auto addLine = [&](std::string_view label, const std::string& value) {
    if (!cell.empty()) cell += '\n';
    cell.append(LabelFor(label)).append(kAttributeSeparator).append(value);
  };
  for (const xmlAttr* attribute = element.properties; attribute != nullptr; attribute = attribute->next) {
    addLine(gate::xml::Chars(attribute->name), AttributeValue(*attribute));
  }
  for (const xmlNode* child : ContentChildren(element)) {
    std::string nested = CellText(*child);
    std::replace(nested.begin(), nested.end(), '\n', ' ');
    addLine(LocalName(*child), nested);
  }
  return cell;
}

class ReceiptReader {
 public:
  ReceiptContent Read(const xmlNode& receipt) {
    AddChildren(receipt, 0);
    return std::move(content_);
  }

 private:
  void AddChildren(const xmlNode& parent, int depth) {
    const std::vector<const xmlNode*> children = ContentChildren(parent);
    for (std::size_t at = 0; at < children.size();) {
      if (IsEntry(children[at])) {
        std::size_t end = at;
        while (end < children.size() && IsEntry(children[end])) ++end;
        AddTable(children.begin() + static_cast<std::ptrdiff_t>(at),
                 children.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
      } else {
        AddElement(*children[at++], depth);
      }
    }
  }

  void AddElement(const xmlNode& element, int depth) {
    const bool holdsElements = !ContentChildren(element).empty();
    content_.blocks.emplace_back(
        ReceiptRow{depth, std::string(LabelFor(LocalName(element))), OwnText(element), holdsElements});
    for (const xmlAttr* attribute = element.properties; attribute != nullptr; attribute = attribute->next) {
      content_.blocks.emplace_back(ReceiptRow{
          depth + 1, std::string(LabelFor(gate::xml::Chars(attribute->name))), AttributeValue(*attribute)});
    }
    if (holdsElements) AddChildren(element, depth + 1);
  }

  using Entries = std::vector<const xmlNode*>::const_iterator;

  void AddTable(Entries first, Entries last) {
    // The columns: every name any entry holds, in the order they first appear.
    std::vector<std::string_view> names;
    for (Entries entry = first; entry != last; ++entry) {
      for (const xmlNode* field : ContentChildren(**entry)) {
        if (std::ranges::find(names, LocalName(*field)) == names.end()) names.push_back(LocalName(*field));
      }
    }
    ReceiptTable table;
    table.columnLabels.reserve(names.size());
    for (const std::string_view name : names) table.columnLabels.emplace_back(LabelFor(name));
    table.rows.reserve(static_cast<std::size_t>(last - first));
    for (Entries entry = first; entry != last; ++entry) {
      std::vector<std::string> cells(names.size());
      for (const xmlNode* field : ContentChildren(**entry)) {
        const auto column =
            static_cast<std::size_t>(std::ranges::find(names, LocalName(*field)) - names.begin());
        std::string& cell = cells[column];
        if (!cell.empty()) cell += '\n';
        cell += CellText(*field);
      }
      table.rows.push_back(std::move(cells));
    }
    content_.blocks.emplace_back(std::move(table));
  }

  ReceiptContent content_;
};

}  // namespace

ReceiptContent ReadReceipt(const xmlDoc& doc) {
  const ReceiptSearch search = FindReceipts(doc);
  if (search.receipt == nullptr) throw gate::Exception(texts::kNoReceipt);
  // A verdict on the signature speaks of one receipt; printing one of several could show another.
  if (search.moreThanOne) throw gate::Exception(texts::kMoreThanOneReceipt);
  return ReceiptReader().Read(*search.receipt);
}

}  // namespace app::pdf
