#include "foundation/xml/xml_walk.h"

namespace base::xml {
namespace {

// The one step both walks take; `depth` follows every move down and up.
const xmlNode* Step(const xmlNode& element, const xmlNode& top, bool enterChildren, int& depth) {
  const xmlNode* node = &element;
  int level = depth;
  bool enter = enterChildren;
  while (true) {
    if (enter && node->type == XML_ELEMENT_NODE && node->children != nullptr) {
      node = node->children;
      ++level;
    } else {
      while (node != &top && node->next == nullptr) {
        node = node->parent;
        --level;
      }
      if (node == &top) return nullptr;
      node = node->next;
    }
    if (node->type == XML_ELEMENT_NODE) {
      depth = level;
      return node;
    }
    enter = false;
  }
}

}  // namespace

const xmlNode* NextElement(const xmlNode& element, const xmlNode& top, bool enterChildren) {
  int depth = 0;
  return Step(element, top, enterChildren, depth);
}

xmlNode* NextElement(xmlNode& element, const xmlNode& top, bool enterChildren) {
  // The walk only reads the tree; the element it arrives at is the caller's to change.
  return const_cast<xmlNode*>(NextElement(static_cast<const xmlNode&>(element), top, enterChildren));
}

bool ElementWalk::Next(bool enterChildren) {
  const xmlNode* next = Step(*at_, top_, enterChildren, depth_);
  if (next == nullptr) return false;
  at_ = next;
  return true;
}

bool IsWithin(const xmlNode& node, const xmlNode& ancestor) {
  for (const xmlNode* at = &node; at != nullptr; at = at->parent) {
    if (at == &ancestor) return true;
  }
  return false;
}

}  // namespace base::xml
