#pragma once
// Owning handles for libxml2 objects; raw pointers from these never outlive their owner.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

#include <string_view>

#include "foundation/owned.h"

namespace base::xml {

// Freed with xmlFree, which is a variable of libxml2's and so no template argument.
inline void FreeXmlMemory(void* memory) noexcept { xmlFree(memory); }

using DocPtr = base::Owned<xmlDoc, xmlFreeDoc>;
using ParserCtxtPtr = base::Owned<xmlParserCtxt, xmlFreeParserCtxt>;
using BufferPtr = base::Owned<xmlBuffer, xmlBufferFree>;
using XmlCharPtr = base::Owned<xmlChar, FreeXmlMemory>;
using NodePtr = base::Owned<xmlNode, xmlFreeNode>;
// Closing flushes: where the flush can fail, close with xmlOutputBufferClose(ptr.release()) and
// check its result.
using OutputBufferPtr = base::Owned<xmlOutputBuffer, xmlOutputBufferClose>;

inline const char* Chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }
inline const xmlChar* XmlChars(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
// A name or text libxml2 may leave null (an element without a namespace, a node without content).
inline std::string_view TextOf(const xmlChar* text) {
  return text != nullptr ? Chars(text) : std::string_view();
}

}  // namespace base::xml
