/*
 * Serialises a DOM tree by recursion, appending everything to one output string. WriteXMLDocument
 * writes the byte-order mark and the declaration, then hands each top-level node to WriteNode,
 * which chooses the form by kind and calls WriteElement for elements; that in turn calls WriteNode
 * for the children. A single NamespaceScope travels through the recursion by reference: each
 * element adds its bindings and removes them when it ends, so the scope reflects the ancestors of
 * the node being written.
 */
#include "gateway/soap/el_xml_writer.h"

#include <utility>
#include <vector>

#include "foundation/xml/xml_escape.h"
#include "gateway/soap/soap_constants.h"

namespace gate {
namespace {

constexpr std::string_view kDeclarationStart = "<?xml version=\"1.0\" encoding=\"";
constexpr std::string_view kDeclarationEnd = "\"?>";
constexpr std::string_view kXmlnsAttribute = "xmlns";
constexpr std::string_view kXmlPrefix = "xml";
// Other control characters are written as character references, so that the text survives as
// written; in attribute values even tab and line breaks, which a parser would turn into spaces.
constexpr base::xml::EscapeTable kCharacterDataEscaping{base::xml::XmlEscapeRules{
    .entityCharacters = "&<>", .referenceControls = true, .keptControls = "\t\n\r"}};
// The double quote is escaped because WriteAttribute encloses values in double quotes; an
// apostrophe can stay as it is.
constexpr base::xml::EscapeTable kAttributeValueEscaping{
    base::xml::XmlEscapeRules{.entityCharacters = "\"&<", .referenceControls = true}};

// Prefix-to-namespace bindings in scope, innermost last.
class NamespaceScope {
 public:
  NamespaceScope() {
    // The empty prefix starts out bound to no namespace and "xml" to its fixed one, so an
    // unprefixed root without a namespace gets no xmlns attribute.
    bindings_.emplace_back(std::string(), std::string());
    bindings_.emplace_back(std::string(kXmlPrefix), std::string(soap_constants::kXmlNamespace));
  }

  std::size_t Mark() const { return bindings_.size(); }
  // The mark must be an earlier size of the list; shrinking to it drops the bindings added since.
  void Release(std::size_t mark) { bindings_.resize(mark); }
  void Bind(std::string prefix, std::string uri) {
    bindings_.emplace_back(std::move(prefix), std::move(uri));
  }

  bool IsBound(const std::string& prefix, const std::string& uri) const {
    // Searching from the back lets an inner binding hide an outer one. The first match decides:
    // with p bound to A outside and to B inside, p counts as not bound to A.
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
      if (it->first == prefix) return it->second == uri;
    }
    return false;
  }

 private:
  std::vector<std::pair<std::string, std::string>> bindings_;
};

// The prefix an "xmlns" or "xmlns:p" attribute declares; false for other attributes.
bool DeclaredPrefix(const TElXMLDOMAttr& attribute, std::string& prefix) {
  // The plain form declares the default namespace, reported as an empty prefix. When the function
  // returns false, the prefix is left untouched.
  if (attribute.NodeName() == kXmlnsAttribute) {
    prefix.clear();
    return true;
  }
  if (attribute.Prefix() == kXmlnsAttribute) {
    prefix = attribute.LocalName();
    return true;
  }
  return false;
}

void WriteAttribute(std::string_view name, std::string_view value, std::string& out) {
  out += ' ';
  out += name;
  out += "=\"";
  base::xml::AppendEscaped(out, value, kAttributeValueEscaping);
  out += '"';
}

void WriteNode(const TElXMLDOMNode& node, NamespaceScope& scope, std::string& out);

void WriteElement(const TElXMLDOMElement& element, NamespaceScope& scope, std::string& out) {
  std::size_t mark = scope.Mark();
  out += '<';
  out += element.NodeName();
  std::string prefix;
  for (const auto& attribute : element.Attributes()) {
    // An element may use a prefix that it declares itself, so its declarations are bound before
    // its own name is tested below.
    if (DeclaredPrefix(*attribute, prefix)) scope.Bind(prefix, attribute->Value());
    WriteAttribute(attribute->NodeName(), attribute->Value(), out);
  }
  // An unprefixed element without a namespace inside xmlns="U" is not bound to the empty URI, so
  // it gets xmlns="" and leaves U. The added binding ends with the element, so a sibling using the
  // same prefix declares it again.
  if (!scope.IsBound(element.Prefix(), element.NamespaceURI())) {
    std::string name(kXmlnsAttribute);
    if (!element.Prefix().empty()) name += ":" + element.Prefix();
    WriteAttribute(name, element.NamespaceURI(), out);
    scope.Bind(element.Prefix(), element.NamespaceURI());
  }
  if (element.ChildNodes().empty()) {
    out += "/>";
  } else {
    out += '>';
    for (const auto& child : element.ChildNodes()) WriteNode(*child, scope, out);
    out += "</";
    out += element.NodeName();
    out += '>';
  }
  scope.Release(mark);
}

void WriteNode(const TElXMLDOMNode& node, NamespaceScope& scope, std::string& out) {
  switch (node.Kind()) {
    case TElXMLNodeKind::Element:
      WriteElement(*node.AsElement(), scope, out);
      break;
    case TElXMLNodeKind::Text:
      base::xml::AppendEscaped(out, node.NodeValue(), kCharacterDataEscaping);
      break;
    case TElXMLNodeKind::CDATASection:
      // CDATA text goes out unescaped, because a parser would read "&lt;" there as four literal
      // characters.
      out += "<![CDATA[" + node.NodeValue() + "]]>";
      break;
    case TElXMLNodeKind::EntityReference:
      out += "&" + node.NodeName() + ";";
      break;
    case TElXMLNodeKind::ProcessingInstruction:
      out += "<?" + node.NodeName();
      if (!node.NodeValue().empty()) out += " " + node.NodeValue();
      out += "?>";
      break;
    case TElXMLNodeKind::Comment:
      out += "<!--" + node.NodeValue() + "-->";
      break;
    case TElXMLNodeKind::DocumentType:
      out += "<!DOCTYPE " + node.NodeName() + ">";
      break;
    // Attributes are written by WriteElement and the document by WriteXMLDocument, so there is
    // nothing to write here.
    case TElXMLNodeKind::Attribute:
    case TElXMLNodeKind::Document:
      break;
  }
}

}  // namespace

std::string EscapeCharacterData(std::string_view text) {
  std::string out;
  base::xml::AppendEscaped(out, text, kCharacterDataEscaping);
  return out;
}

std::string EscapeAttributeValue(std::string_view text) {
  std::string out;
  base::xml::AppendEscaped(out, text, kAttributeValueEscaping);
  return out;
}

std::string WriteXMLDocument(const TElXMLDOMDocument& document, const TElXMLEncoder& encoder) {
  std::string out;
  // A byte-order mark counts as one only at the very start, and the XML declaration may have
  // nothing else before it.
  out += encoder.byteOrderMark;
  out += kDeclarationStart;
  out += encoder.declarationName;
  out += kDeclarationEnd;
  NamespaceScope scope;
  for (const auto& child : document.ChildNodes()) WriteNode(*child, scope, out);
  return out;
}

}  // namespace gate
