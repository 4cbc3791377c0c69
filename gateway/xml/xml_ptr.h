#pragma once
// Owning handles for libxml2 objects; raw pointers from these never outlive their owner.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

#include <memory>
#include <string_view>

namespace gate::xml {

struct DocDeleter {
  void operator()(xmlDoc* doc) const noexcept { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

struct ParserCtxtDeleter {
  void operator()(xmlParserCtxt* ctxt) const noexcept { xmlFreeParserCtxt(ctxt); }
};
using ParserCtxtPtr = std::unique_ptr<xmlParserCtxt, ParserCtxtDeleter>;

struct BufferDeleter {
  void operator()(xmlBuffer* buf) const noexcept { xmlBufferFree(buf); }
};
using BufferPtr = std::unique_ptr<xmlBuffer, BufferDeleter>;

struct XmlCharDeleter {
  void operator()(xmlChar* text) const noexcept { xmlFree(text); }
};
using XmlCharPtr = std::unique_ptr<xmlChar, XmlCharDeleter>;

struct NodeDeleter {
  void operator()(xmlNode* node) const noexcept { xmlFreeNode(node); }
};
using NodePtr = std::unique_ptr<xmlNode, NodeDeleter>;

// Closing flushes: where the flush can fail, close with xmlOutputBufferClose(ptr.release()) and
// check its result.
struct OutputBufferDeleter {
  void operator()(xmlOutputBuffer* buffer) const noexcept { xmlOutputBufferClose(buffer); }
};
using OutputBufferPtr = std::unique_ptr<xmlOutputBuffer, OutputBufferDeleter>;

inline const char* Chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }
inline const xmlChar* XmlChars(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
// A name or text libxml2 may leave null (an element without a namespace, a node without content).
inline std::string_view TextOf(const xmlChar* text) {
  return text != nullptr ? Chars(text) : std::string_view();
}

}  // namespace gate::xml
