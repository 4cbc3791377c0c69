#include "foundation/xml/xml_walk.h"

namespace base::xml {

const xmlNode* NextElement(const xmlNode& element, const xmlNode& top, bool enterChildren) {
  const xmlNode* node = &element;
  bool enter = enterChildren;
  while (true) {
    if (enter && node->type == XML_ELEMENT_NODE && node->children != nullptr) {
      node = node->children;
    } else {
      while (node != &top && node->next == nullptr) node = node->parent;
      if (node == &top) return nullptr;
      node = node->next;
    }
    if (node->type == XML_ELEMENT_NODE) return node;
    enter = false;
  }
}

xmlNode* NextElement(xmlNode& element, const xmlNode& top, bool enterChildren) {
  // The walk only reads the tree; the element it arrives at is the caller's to change.
  return const_cast<xmlNode*>(NextElement(static_cast<const xmlNode&>(element), top, enterChildren));
}

bool IsWithin(const xmlNode& node, const xmlNode& ancestor) {
  for (const xmlNode* at = &node; at != nullptr; at = at->parent) {
    if (at == &ancestor) return true;
  }
  return false;
}

}  // namespace base::xml
