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

// The same walk for a reader that needs to know how deep it is: it starts at `top`, at depth 0,
// and each element below is one deeper than its parent.
class ElementWalk {
 public:
  explicit ElementWalk(const xmlNode& top) : top_(top), at_(&top) {}

  const xmlNode& Element() const { return *at_; }
  int Depth() const { return depth_; }
  // Moves on as NextElement does; false, with the walk left where it was, once `top` is done.
  bool Next(bool enterChildren = true);

 private:
  const xmlNode& top_;
  const xmlNode* at_;
  int depth_ = 0;
};

// Whether `node` is `ancestor` or lies inside it.
bool IsWithin(const xmlNode& node, const xmlNode& ancestor);

}  // namespace base::xml
