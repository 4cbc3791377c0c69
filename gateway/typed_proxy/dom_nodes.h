#pragma once
// What the answer reader asks of libxml2 nodes: names, attributes, text, and markup.

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>

namespace gate::dom {

std::string_view LocalName(const xmlNode* node);
// Empty for a node in no namespace.
std::string_view NamespaceOf(const xmlNode* node);
// prefix:local, or the local name alone.
std::string QualifiedName(const xmlNode* node);

xmlNode* FirstChildElement(const xmlNode* node);
xmlNode* NextSiblingElement(const xmlNode* node);

// "1", or "true" in any letter case.
bool IsTrueValue(std::string_view value);

// The attribute `name` in namespace `ns`, or without any namespace when `ns` is null.
std::optional<std::string> Attribute(const xmlNode* element, const char* name, const char* ns);

// The node's markup in UTF-8, as one node of the source document (start tag, content, end tag).
std::string Markup(xmlDoc* doc, xmlNode* node);
// The markup of all the node's children, one after the other. Each child element also declares
// the namespaces it uses that only its ancestors declare, so the text stands alone (a UPO given
// as child elements of `upo` may use prefixes bound on the Envelope).
std::string ChildrenMarkup(xmlDoc* doc, xmlNode* node);

// When every child is text or a CDATA section: their character data joined in order (empty for
// no children). Otherwise the markup of the children.
std::string CharacterDataOrMarkup(xmlDoc* doc, xmlNode* element);

// The value of the only child when it is text or CDATA; empty for no child. Raises EXMLDocError
// "Element \"%s\" does not contain a single text node" otherwise.
std::string SingleTextNode(const xmlNode* element);

}  // namespace gate::dom
