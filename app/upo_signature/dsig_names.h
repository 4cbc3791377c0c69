#pragma once
// Elements of XML Signature and XAdES, told by namespace and local name.

#include <libxml/tree.h>

#include <string_view>
#include <vector>

#include "foundation/xml/xml_ptr.h"

namespace app {

inline constexpr std::string_view kDsigNamespace = "http://www.w3.org/2000/09/xmldsig#";
// Every XAdES version's namespace begins so ("http://uri.etsi.org/01903/v1.3.2#").
inline constexpr std::string_view kXadesNamespaceStart = "http://uri.etsi.org/01903/";

inline std::string_view NamespaceOf(const xmlNode& node) {
  return node.ns != nullptr && node.ns->href != nullptr ? base::xml::Chars(node.ns->href) : "";
}

inline bool IsElementNamed(const xmlNode* node, std::string_view name) {
  return node != nullptr && node->type == XML_ELEMENT_NODE && base::xml::Chars(node->name) == name;
}

inline bool IsDsig(const xmlNode* node, std::string_view name) {
  return IsElementNamed(node, name) && NamespaceOf(*node) == kDsigNamespace;
}

inline bool IsXades(const xmlNode* node, std::string_view name) {
  return IsElementNamed(node, name) && NamespaceOf(*node).starts_with(kXadesNamespaceStart);
}

// The children of `parent` that `accept` takes, in document order; one level only.
template <typename Accept>
std::vector<const xmlNode*> ChildrenWhere(const xmlNode& parent, Accept accept) {
  std::vector<const xmlNode*> found;
  for (const xmlNode* child = parent.children; child != nullptr; child = child->next) {
    if (accept(child)) found.push_back(child);
  }
  return found;
}

// Every ds:NAME child of `parent`, in document order.
inline std::vector<const xmlNode*> DsigChildren(const xmlNode& parent, std::string_view name) {
  return ChildrenWhere(parent, [&](const xmlNode* child) { return IsDsig(child, name); });
}

// Every XAdES NAME child of `parent`, in document order.
inline std::vector<const xmlNode*> XadesChildren(const xmlNode& parent, std::string_view name) {
  return ChildrenWhere(parent, [&](const xmlNode* child) { return IsXades(child, name); });
}

}  // namespace app
