#pragma once
// The UPO document's serialisation the tree's way: the text parsed into libxml2's tree, marked
// UTF-8 as the document marks it, and written by the tree writer. What the streamed serialisation
// must equal, byte for byte.

#include <libxml/xmlstring.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/upo_document/byte_sink.h"
#include "app/upo_document/tree_writer.h"
#include "app/upo_document/upo_parse_options.h"
#include "gateway/xml/xml_parse.h"

namespace testgw {

class StringByteSink final : public app::ByteSink {
 public:
  bool Write(std::string_view bytes) noexcept override {
    bytes_.append(bytes);
    return true;
  }
  std::string& Bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// The parsed tree of `text`, marked UTF-8; null when the parser refuses the text.
inline base::xml::DocPtr ParsedUpoTree(std::string_view text) {
  gate::xml::ParseFailure failure;
  base::xml::DocPtr tree = gate::xml::TryParseDocument(text, app::kUpoParseOptions, failure);
  if (tree && tree->encoding == nullptr) tree->encoding = xmlStrdup(base::xml::XmlChars("UTF-8"));
  return tree;
}

// Every top-level node of `text`'s tree as the tree writer writes it after the declaration line;
// nothing when the parser refuses the text.
inline std::optional<std::string> TreeSerialisation(std::string_view text) {
  base::xml::DocPtr tree = ParsedUpoTree(text);
  if (!tree) return std::nullopt;
  StringByteSink sink;
  app::WriteTree(*tree, app::XmlDeclaration{}, app::TreeEncoding::kUtf8, sink);
  return std::move(sink.Bytes());
}

}  // namespace testgw
