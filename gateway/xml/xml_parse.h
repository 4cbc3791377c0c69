#pragma once
// The one guarded way into libxml2's parser: a document type declaration is refused before
// anything in it is read, nothing is fetched from outside, nothing is validated.

#include <string_view>

#include "gateway/xml/xml_ptr.h"

namespace gate::xml {

struct ParseOptions {
  // Keep text nodes that hold only whitespace.
  bool keepBlankText = true;
  // The input is already-decoded text in UTF-8: an encoding named in its declaration says
  // nothing about its bytes. Otherwise the encoding comes from a BOM, the declaration, or UTF-8.
  bool textIsUtf8 = false;
};

// Parses `bytes`; raises EDOMParseError with the message "%s%s%s: %d%s%s" (reason, CR LF,
// "Line", line number, CR LF, the first 40 characters of the offending line).
DocPtr ParseDocument(std::string_view bytes, const ParseOptions& options);

}  // namespace gate::xml
