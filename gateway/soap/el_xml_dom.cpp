/*
 * Builds and searches the XML tree. Children are attached through Adopt, which gives the parent
 * ownership and the child a plain pointer back. Attributes live in a separate list of their
 * element, so they do not appear among its child nodes and their ParentNode stays null. Names are
 * compared as written, prefix included, without resolving namespaces.
 */
#include "gateway/soap/el_xml_dom.h"

#include <algorithm>

namespace gate {
namespace {

constexpr const char* kTextNodeName = "#text";
constexpr const char* kCDATANodeName = "#cdata-section";
constexpr const char* kCommentNodeName = "#comment";
constexpr const char* kDocumentNodeName = "#document";

}  // namespace

TElXMLDOMNode::TElXMLDOMNode(ConstructionKey, TElXMLNodeKind kind, std::string name, std::string value)
    : kind_(kind), name_(std::move(name)), value_(std::move(value)) {}

TElXMLDOMNode::~TElXMLDOMNode() = default;

std::unique_ptr<TElXMLDOMNode> TElXMLDOMNode::MakeText(std::string text) {
  return std::make_unique<TElXMLDOMNode>(ConstructionKey{}, TElXMLNodeKind::Text, kTextNodeName,
                                         std::move(text));
}

std::unique_ptr<TElXMLDOMNode> TElXMLDOMNode::MakeCDATASection(std::string text) {
  return std::make_unique<TElXMLDOMNode>(ConstructionKey{}, TElXMLNodeKind::CDATASection, kCDATANodeName,
                                         std::move(text));
}

std::unique_ptr<TElXMLDOMNode> TElXMLDOMNode::MakeComment(std::string text) {
  return std::make_unique<TElXMLDOMNode>(ConstructionKey{}, TElXMLNodeKind::Comment, kCommentNodeName,
                                         std::move(text));
}

std::unique_ptr<TElXMLDOMNode> TElXMLDOMNode::MakeProcessingInstruction(std::string target,
                                                                        std::string data) {
  return std::make_unique<TElXMLDOMNode>(ConstructionKey{}, TElXMLNodeKind::ProcessingInstruction,
                                         std::move(target), std::move(data));
}

// The reference is kept unresolved: only its name is stored, and the value stays empty.
std::unique_ptr<TElXMLDOMNode> TElXMLDOMNode::MakeEntityReference(std::string name) {
  return std::make_unique<TElXMLDOMNode>(ConstructionKey{}, TElXMLNodeKind::EntityReference, std::move(name),
                                         std::string());
}

std::unique_ptr<TElXMLDOMNode> TElXMLDOMNode::MakeDocumentType(std::string name) {
  return std::make_unique<TElXMLDOMNode>(ConstructionKey{}, TElXMLNodeKind::DocumentType, std::move(name),
                                         std::string());
}

// The kind serves as the type tag for the static_cast, so a node may carry the Element kind only
// if it really is a TElXMLDOMElement.
const TElXMLDOMElement* TElXMLDOMNode::AsElement() const {
  return kind_ == TElXMLNodeKind::Element ? static_cast<const TElXMLDOMElement*>(this) : nullptr;
}

TElXMLDOMElement* TElXMLDOMNode::AsElement() {
  return kind_ == TElXMLNodeKind::Element ? static_cast<TElXMLDOMElement*>(this) : nullptr;
}

// The child must not be null. Its parent is set before the move, which leaves child empty. The
// back pointer does not own, so it is valid only while the parent lives.
void TElXMLDOMNode::Adopt(std::unique_ptr<TElXMLDOMNode> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
}

// "soap:Body" gives "soap" and "Body"; "a:b:c" gives "a" and "b:c", as only the first colon
// splits.
TElXMLQualifiedName TElXMLQualifiedName::Split(std::string_view qualifiedName) {
  std::size_t colon = qualifiedName.find(':');
  if (colon == std::string_view::npos) return {std::string(), std::string(qualifiedName)};
  return {std::string(qualifiedName.substr(0, colon)), std::string(qualifiedName.substr(colon + 1))};
}

// The full name goes to the base for NodeName, while the split copy serves Prefix and LocalName.
TElXMLDOMAttr::TElXMLDOMAttr(std::string namespaceURI, std::string_view qualifiedName, std::string value)
    : TElXMLDOMNode(ConstructionKey{}, TElXMLNodeKind::Attribute, std::string(qualifiedName),
                    std::move(value)),
      name_(TElXMLQualifiedName::Split(qualifiedName)),
      namespaceURI_(std::move(namespaceURI)) {}

TElXMLDOMElement::TElXMLDOMElement(std::string namespaceURI, std::string_view qualifiedName)
    : TElXMLDOMNode(ConstructionKey{}, TElXMLNodeKind::Element, std::string(qualifiedName), std::string()),
      name_(TElXMLQualifiedName::Split(qualifiedName)),
      namespaceURI_(std::move(namespaceURI)) {}

// When the name is already there, only the value changes: the attribute keeps its place and its
// earlier namespace URI, and the one passed in is ignored. The returned pointer is owned by the
// element and survives later additions, because the list holds pointers and growing it does not
// move the attributes themselves.
TElXMLDOMAttr* TElXMLDOMElement::SetAttributeNS(std::string namespaceURI, std::string_view qualifiedName,
                                                std::string value) {
  auto found = std::find_if(attributes_.begin(), attributes_.end(),
                            [&](const auto& attribute) { return attribute->NodeName() == qualifiedName; });
  if (found != attributes_.end()) {
    (*found)->SetValue(std::move(value));
    return found->get();
  }
  attributes_.push_back(
      std::make_unique<TElXMLDOMAttr>(std::move(namespaceURI), qualifiedName, std::move(value)));
  return attributes_.back().get();
}

// Looking for "id" does not find "a:id", even if both belong to the same namespace.
const TElXMLDOMAttr* TElXMLDOMElement::AttributeNode(std::string_view qualifiedName) const {
  for (const auto& attribute : attributes_) {
    if (attribute->NodeName() == qualifiedName) return attribute.get();
  }
  return nullptr;
}

TElXMLDOMDocument::TElXMLDOMDocument()
    : TElXMLDOMNode(ConstructionKey{}, TElXMLNodeKind::Document, kDocumentNodeName, std::string()) {}

// Comments, processing instructions and a document type may stand before the root element, so the
// first child is not necessarily the one wanted.
const TElXMLDOMElement* TElXMLDOMDocument::DocumentElement() const {
  for (const auto& child : ChildNodes()) {
    if (const TElXMLDOMElement* element = child->AsElement()) return element;
  }
  return nullptr;
}

// Same search for callers that go on to change the element; the document keeps ownership.
TElXMLDOMElement* TElXMLDOMDocument::DocumentElement() {
  for (const auto& child : ChildNodes()) {
    if (TElXMLDOMElement* element = child->AsElement()) return element;
  }
  return nullptr;
}

}  // namespace gate
