/*
 * Parses the reply bytes with libxml2 and rebuilds the result as the program's own DOM tree, whose
 * strings are copies. ReadXMLDocument starts the copy at the top-level nodes; CopyChildren walks a
 * sibling list, CopyNode chooses by node type, and CopyElement copies an element's name,
 * declarations and attributes before returning to CopyChildren for its content. A parse that
 * yields no document ends in an exception carrying the position.
 */
#include "gateway/soap/el_xml_reader.h"

#include <string>

#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"
#include "gateway/soap/soap_constants.h"
#include "gateway/soap/soap_messages.h"
#include "gateway/xml/xml_parse.h"

namespace gate {
namespace {

// libxml2 marks an absent string with a null pointer, which becomes an empty string here.
std::string Text(const xmlChar* text) { return text ? base::xml::Chars(text) : std::string(); }

// A namespace without a prefix is the default one, so the name stays unprefixed.
std::string QualifiedName(const xmlNs* ns, const xmlChar* localName) {
  if (!ns || !ns->prefix) return Text(localName);
  return Text(ns->prefix) + ":" + Text(localName);
}

// Digits come out lowest first and are therefore inserted at the front: 300 gives C, then 2, then
// 1, so "12C". The loop tests at its end so that 0 gives "0".
std::string UpperHex(std::size_t value) {
  constexpr const char* kDigits = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return digits;
}

std::unique_ptr<TElXMLDOMElement> CopyElement(const xmlNode* node);

// Null for the kinds the tree has no place for (none arise from a guarded parse).
std::unique_ptr<TElXMLDOMNode> CopyNode(const xmlNode* node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
      return CopyElement(node);
    case XML_TEXT_NODE:
      return TElXMLDOMNode::MakeText(Text(node->content));
    case XML_CDATA_SECTION_NODE:
      return TElXMLDOMNode::MakeCDATASection(Text(node->content));
    case XML_ENTITY_REF_NODE:
      return TElXMLDOMNode::MakeEntityReference(Text(node->name));
    case XML_PI_NODE:
      return TElXMLDOMNode::MakeProcessingInstruction(Text(node->name), Text(node->content));
    case XML_COMMENT_NODE:
      return TElXMLDOMNode::MakeComment(Text(node->content));
    case XML_DTD_NODE:
      return TElXMLDOMNode::MakeDocumentType(Text(node->name));
    default:
      return nullptr;
  }
}

// Recurses once a level: the parse refuses any document nested deeper than xml::kMaxElementDepth.
template <class Parent>
void CopyChildren(const xmlNode* first, Parent& parent) {
  for (const xmlNode* child = first; child; child = child->next) {
    if (auto copy = CopyNode(child)) parent.AppendChild(std::move(copy));
  }
}

std::unique_ptr<TElXMLDOMElement> CopyElement(const xmlNode* node) {
  auto element = std::make_unique<TElXMLDOMElement>(node->ns ? Text(node->ns->href) : std::string(),
                                                    QualifiedName(node->ns, node->name));
  // libxml2 keeps declarations apart from the other attributes; they go first.
  for (const xmlNs* ns = node->nsDef; ns; ns = ns->next) {
    std::string name = ns->prefix ? "xmlns:" + Text(ns->prefix) : std::string("xmlns");
    element->SetAttributeNS(std::string(soap_constants::kXmlnsNamespace), name, Text(ns->href));
  }
  for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
    // libxml2 holds an attribute's value as child nodes; xmlNodeGetContent joins them into a newly
    // allocated string that the caller must free, hence the owning pointer.
    base::xml::XmlCharPtr value(xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute)));
    element->SetAttributeNS(attribute->ns ? Text(attribute->ns->href) : std::string(),
                            QualifiedName(attribute->ns, attribute->name), Text(value.get()));
  }
  CopyChildren(node->children, *element);
  return element;
}

[[noreturn]] void RaiseSyntaxError(const xml::ParseFailure& failure) {
  // This text is built first because it fills the last place of the outer message.
  std::string description =
      FormatMessage(soap_messages::kXMLParseErrorDescription,
                    {failure.reason, std::to_string(failure.line), std::to_string(failure.column)});
  throw EXMLDOMSyntax(
      FormatMessage(soap_messages::kXMLParseError,
                    {std::to_string(failure.byteOffset), UpperHex(failure.byteOffset), description}));
}

}  // namespace

std::unique_ptr<TElXMLDOMDocument> ReadXMLDocument(std::string_view bytes) {
  auto document = std::make_unique<TElXMLDOMDocument>();
  // An empty body never reaches the parser, so it cannot raise a syntax error.
  if (bytes.empty()) return document;
  xml::ParseFailure failure;
  base::xml::DocPtr parsed = xml::TryParseDocument(bytes, xml::ParseOptions{}, failure);
  if (!parsed) RaiseSyntaxError(failure);
  // Starting from the document's child list rather than its root element keeps comments and
  // processing instructions that stand outside the root.
  CopyChildren(parsed->children, *document);
  return document;
}

}  // namespace gate
