#pragma once
// The XML tree of the generic SOAP client: the request it builds and the reply it parses. Each
// node owns its children; names are kept as written (prefix ":" local name).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gate {

enum class TElXMLNodeKind {
  Element,
  Attribute,
  Text,
  CDATASection,
  EntityReference,
  ProcessingInstruction,
  Comment,
  DocumentType,
  Document
};

class TElXMLDOMElement;

class TElXMLDOMNode {
 protected:
  // Lets only this family construct plain nodes, while std::make_unique may still be used.
  struct ConstructionKey {
    explicit ConstructionKey() = default;
  };

 public:
  using NodeList = std::vector<std::unique_ptr<TElXMLDOMNode>>;

  TElXMLDOMNode(ConstructionKey, TElXMLNodeKind kind, std::string name, std::string value);
  virtual ~TElXMLDOMNode();
  TElXMLDOMNode(const TElXMLDOMNode&) = delete;
  TElXMLDOMNode& operator=(const TElXMLDOMNode&) = delete;

  static std::unique_ptr<TElXMLDOMNode> MakeText(std::string text);
  static std::unique_ptr<TElXMLDOMNode> MakeCDATASection(std::string text);
  static std::unique_ptr<TElXMLDOMNode> MakeComment(std::string text);
  static std::unique_ptr<TElXMLDOMNode> MakeProcessingInstruction(std::string target, std::string data);
  // `name` as between "&" and ";": "amp", "#65", "#x41", "nbsp".
  static std::unique_ptr<TElXMLDOMNode> MakeEntityReference(std::string name);
  static std::unique_ptr<TElXMLDOMNode> MakeDocumentType(std::string name);

  TElXMLNodeKind Kind() const { return kind_; }
  // Elements and attributes: the qualified name as written. Text "#text", CDATA "#cdata-section",
  // comment "#comment", document "#document"; a processing instruction its target; an entity
  // reference and a document type their name.
  const std::string& NodeName() const { return name_; }
  // The text of text, CDATA and comment nodes, the data of a processing instruction, the value of
  // an attribute; empty for the other kinds.
  const std::string& NodeValue() const { return value_; }
  TElXMLDOMNode* ParentNode() const { return parent_; }
  const NodeList& ChildNodes() const { return children_; }
  TElXMLDOMNode* FirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }

  // Null unless this node is an element.
  const TElXMLDOMElement* AsElement() const;
  TElXMLDOMElement* AsElement();

 protected:
  // Public in the kinds that hold children (elements and documents).
  template <class Node>
  Node* AppendChild(std::unique_ptr<Node> child) {
    Node* raw = child.get();
    Adopt(std::unique_ptr<TElXMLDOMNode>(std::move(child)));
    return raw;
  }

  void SetValue(std::string value) { value_ = std::move(value); }

 private:
  void Adopt(std::unique_ptr<TElXMLDOMNode> child);

  TElXMLNodeKind kind_;
  std::string name_;
  std::string value_;
  TElXMLDOMNode* parent_ = nullptr;
  NodeList children_;
};

// A qualified name split at its first colon; no colon means no prefix.
struct TElXMLQualifiedName {
  std::string prefix;
  std::string localName;

  static TElXMLQualifiedName Split(std::string_view qualifiedName);
};

class TElXMLDOMAttr : public TElXMLDOMNode {
 public:
  TElXMLDOMAttr(std::string namespaceURI, std::string_view qualifiedName, std::string value);

  const std::string& Prefix() const { return name_.prefix; }
  const std::string& LocalName() const { return name_.localName; }
  const std::string& NamespaceURI() const { return namespaceURI_; }
  const std::string& Value() const { return NodeValue(); }
  void SetValue(std::string value) { TElXMLDOMNode::SetValue(std::move(value)); }

 private:
  TElXMLQualifiedName name_;
  std::string namespaceURI_;
};

class TElXMLDOMElement : public TElXMLDOMNode {
 public:
  using AttributeList = std::vector<std::unique_ptr<TElXMLDOMAttr>>;

  TElXMLDOMElement(std::string namespaceURI, std::string_view qualifiedName);

  const std::string& Prefix() const { return name_.prefix; }
  const std::string& LocalName() const { return name_.localName; }
  const std::string& NamespaceURI() const { return namespaceURI_; }

  // In the order added; namespace declarations ("xmlns", "xmlns:p") are attributes too.
  const AttributeList& Attributes() const { return attributes_; }
  // Sets the value of the attribute with this qualified name, or adds it after the others.
  TElXMLDOMAttr* SetAttributeNS(std::string namespaceURI, std::string_view qualifiedName, std::string value);
  // By qualified name as written; null when absent.
  const TElXMLDOMAttr* AttributeNode(std::string_view qualifiedName) const;

  using TElXMLDOMNode::AppendChild;

 private:
  TElXMLQualifiedName name_;
  std::string namespaceURI_;
  AttributeList attributes_;
};

class TElXMLDOMDocument : public TElXMLDOMNode {
 public:
  TElXMLDOMDocument();

  // The first child that is an element, or null.
  const TElXMLDOMElement* DocumentElement() const;
  TElXMLDOMElement* DocumentElement();

  using TElXMLDOMNode::AppendChild;
};

}  // namespace gate
