#pragma once
// The elements of a tree in document order, without recursion: a deep document must not exhaust
// the stack. Every step moves on in document order, so a walk ends.

#include <libxml/tree.h>

namespace base::xml {

// The element after `element` in document order inside `top` (`element` itself or below it): its
// first child element when `enterChildren`, otherwise the next element after all of its own. Null
// once `top` is done. Only elements' children are entered, never an entity reference's.
const xmlNode* NextElement(const xmlNode& element, const xmlNode& top, bool enterChildren = true);
xmlNode* NextElement(xmlNode& element, const xmlNode& top, bool enterChildren = true);

// Whether `node` is `ancestor` or lies inside it.
bool IsWithin(const xmlNode& node, const xmlNode& ancestor);

}  // namespace base::xml
