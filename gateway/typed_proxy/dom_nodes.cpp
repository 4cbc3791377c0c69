#include "gateway/typed_proxy/dom_nodes.h"

#include <libxml/xmlIO.h>

#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include "foundation/ascii.h"
#include "foundation/xml/xml_ptr.h"
#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"
#include "gateway/typed_proxy/proxy_messages.h"

namespace gate::dom {
namespace {

using base::xml::Chars;
using base::xml::XmlChars;

constexpr const char* kMarkupEncoding = "UTF-8";
constexpr int kWriteFailed = -1;

int AppendToString(void* context, const char* bytes, int length) {
  try {
    static_cast<std::string*>(context)->append(bytes, static_cast<std::size_t>(length));
    return length;
  } catch (...) {
    return kWriteFailed;
  }
}

bool IsCharacterData(const xmlNode* node) {
  return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

std::string_view Content(const xmlNode* node) {
  return node->content ? std::string_view(Chars(node->content)) : std::string_view();
}

// Writes nodes straight into one string, without an intermediate copy of the whole markup.
class MarkupWriter {
 public:
  MarkupWriter(xmlDoc* doc, std::string& out) : doc_(doc) {
    // Attribute values keep their characters only when the document names an encoding; its
    // tree is UTF-8 whatever the source was, and so is this output.
    if (!doc_->encoding) doc_->encoding = xmlStrdup(XmlChars(kMarkupEncoding));
    buffer_.reset(xmlOutputBufferCreateIO(AppendToString, nullptr, &out, nullptr));
    if (!buffer_ || !doc_->encoding) throw std::bad_alloc();
  }

  void Write(xmlNode* node) { xmlNodeDumpOutput(buffer_.get(), doc_, node, 0, 0, kMarkupEncoding); }

  void Finish() {
    if (xmlOutputBufferClose(buffer_.release()) < 0) throw std::bad_alloc();
  }

 private:
  xmlDoc* doc_;
  base::xml::OutputBufferPtr buffer_;
};

constexpr std::string_view kXmlPrefix = "xml";  // bound by XML itself, never declared

// The namespaces that element and attribute names in the subtree of `top` use but that no element
// of the subtree declares: bindings it inherits from its ancestors, in the order of first use. The
// parser points every name at the very declaration in scope, so a declaration is found by identity;
// walking in document order, a declaration inside the subtree is always met before its uses.
std::vector<xmlNs*> InheritedNamespaces(xmlNode* top) {
  std::unordered_set<const xmlNs*> declaredOrNoted;
  std::vector<xmlNs*> inherited;
  auto note = [&](xmlNs* ns) {
    if (!ns || (ns->prefix && Chars(ns->prefix) == kXmlPrefix)) return;
    if (declaredOrNoted.insert(ns).second) inherited.push_back(ns);
  };
  xmlNode* node = top;
  while (node) {
    if (node->type == XML_ELEMENT_NODE) {
      for (const xmlNs* ns = node->nsDef; ns; ns = ns->next) declaredOrNoted.insert(ns);
      note(node->ns);
      for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) note(attribute->ns);
      if (node->children) {
        node = node->children;
        continue;
      }
    }
    while (node != top && !node->next) node = node->parent;
    node = node == top ? nullptr : node->next;
  }
  return inherited;
}

// Copies of the inherited bindings declared on the element while it is written, so that its
// markup stands alone as a namespace-well-formed document; taken off again afterwards.
class InheritedDeclarations {
 public:
  explicit InheritedDeclarations(xmlNode* element) {
    xmlNs** tail = &element->nsDef;
    while (*tail) tail = &(*tail)->next;
    tail_ = tail;
    for (xmlNs* ns : InheritedNamespaces(element)) {
      // Not linked to a node: the element's own declarations cannot bind this prefix, or it
      // would not be inherited.
      xmlNs* copy = xmlNewNs(nullptr, ns->href, ns->prefix);
      if (!copy) {
        TakeOff();
        throw std::bad_alloc();
      }
      *tail = copy;
      tail = &copy->next;
    }
  }
  ~InheritedDeclarations() { TakeOff(); }
  InheritedDeclarations(const InheritedDeclarations&) = delete;
  InheritedDeclarations& operator=(const InheritedDeclarations&) = delete;

 private:
  void TakeOff() {
    xmlFreeNsList(*tail_);
    *tail_ = nullptr;
  }

  xmlNs** tail_;  // where the element's own declarations end
};

}  // namespace

std::string_view LocalName(const xmlNode* node) {
  return node->name ? std::string_view(Chars(node->name)) : std::string_view();
}

std::string_view NamespaceOf(const xmlNode* node) {
  return node->ns && node->ns->href ? std::string_view(Chars(node->ns->href)) : std::string_view();
}

std::string QualifiedName(const xmlNode* node) {
  std::string name;
  if (node->ns && node->ns->prefix) {
    name = Chars(node->ns->prefix);
    name += ':';
  }
  name += LocalName(node);
  return name;
}

xmlNode* FirstChildElement(const xmlNode* node) {
  for (xmlNode* child = node->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) return child;
  }
  return nullptr;
}

xmlNode* NextSiblingElement(const xmlNode* node) {
  for (xmlNode* sibling = node->next; sibling; sibling = sibling->next) {
    if (sibling->type == XML_ELEMENT_NODE) return sibling;
  }
  return nullptr;
}

bool IsTrueValue(std::string_view value) {
  return value == "1" || base::ascii::EqualsIgnoreCase(value, "true");
}

std::optional<std::string> Attribute(const xmlNode* element, const char* name, const char* ns) {
  base::xml::XmlCharPtr value(ns ? xmlGetNsProp(element, XmlChars(name), XmlChars(ns))
                                 : xmlGetNoNsProp(element, XmlChars(name)));
  if (!value) return std::nullopt;
  return std::string(Chars(value.get()));
}

std::string Markup(xmlDoc* doc, xmlNode* node) {
  std::string out;
  MarkupWriter writer(doc, out);
  writer.Write(node);
  writer.Finish();
  return out;
}

std::string ChildrenMarkup(xmlDoc* doc, xmlNode* node) {
  std::string out;
  MarkupWriter writer(doc, out);
  for (xmlNode* child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) {
      writer.Write(child);
      continue;
    }
    InheritedDeclarations declarations(child);
    writer.Write(child);
  }
  writer.Finish();
  return out;
}

std::string CharacterDataOrMarkup(xmlDoc* doc, xmlNode* element) {
  const xmlNode* first = element->children;
  if (!first) return {};
  // The usual case, one text node (a UPO of many megabytes): a single copy.
  if (!first->next && IsCharacterData(first)) return std::string(Content(first));
  std::size_t size = 0;
  for (const xmlNode* child = first; child; child = child->next) {
    if (!IsCharacterData(child)) return ChildrenMarkup(doc, element);
    size += Content(child).size();
  }
  std::string text;
  text.reserve(size);
  for (const xmlNode* child = first; child; child = child->next) text += Content(child);
  return text;
}

std::string SingleTextNode(const xmlNode* element) {
  const xmlNode* child = element->children;
  if (!child) return {};
  if (child->next || !IsCharacterData(child)) {
    throw EXMLDocError(FormatMessage(proxy_messages::kNotSingleTextNode, {QualifiedName(element)}));
  }
  return std::string(Content(child));
}

}  // namespace gate::dom
