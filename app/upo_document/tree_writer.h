#pragma once
// The serialisation of the UPO document's tree: its declaration, then every top-level node as the
// parser kept it (all text nodes, whitespace-only ones included, no reformatting), each followed
// by a line break.

#include <libxml/tree.h>

#include <string_view>

#include "app/upo_document/byte_sink.h"
#include "app/upo_document/xml_declaration.h"

namespace app {

enum class TreeEncoding {
  kUtf8,      // text: characters as UTF-8, whatever the declaration names
  kDeclared,  // file bytes: the encoding that the declaration names, UTF-8 when it names none
};

// Writes `doc` with `declaration` (when present) to `sink`. Characters go out as themselves, not
// as character references, wherever the target encoding has them. Returns false when the sink
// refused bytes (the sink knows why); raises base::Exception for the library's own failures.
bool WriteTree(xmlDoc& doc, const XmlDeclaration& declaration, TreeEncoding encoding, ByteSink& sink);

// The same for a tree already serialised as UTF-8 (what WriteTree writes after the declaration
// line with TreeEncoding::kUtf8): the bytes WriteTree would write for that tree. The converter to
// the declared encoding writes what it cannot represent as character references, wherever it
// stands, just as when it converts the tree's own output.
bool WriteSerialisedTree(std::string_view serialised, const XmlDeclaration& declaration,
                         TreeEncoding encoding, ByteSink& sink);

}  // namespace app
