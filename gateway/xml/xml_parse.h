#pragma once
// The one guarded way into libxml2's parser: a document type declaration is refused before
// anything in it is read, nothing is fetched from outside, nothing is validated. Well-formed
// means namespace-well-formed: an undeclared prefix is refused like any other fault.

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/xml/xml_ptr.h"

namespace gate::xml {

// The deepest nesting of elements any reader takes. A UPO, signature included, is about a dozen
// levels deep and the SOAP envelope around it adds three; 256 is libxml2's own limit for documents
// of ordinary size, the depth at which it and xmlsec are used and tested everywhere. Large receipts
// need XML_PARSE_HUGE for their text sizes, and that lifts libxml2's limit altogether, so the
// limit is enforced here instead. Every walk over a parsed document, ours and the libraries', may
// rely on it: none can run out of stack.
inline constexpr int kMaxElementDepth = 256;

struct ParseOptions {
  // Keep text nodes that hold only whitespace.
  bool keepBlankText = true;
  // The input is already-decoded text in UTF-8: an encoding named in its declaration says
  // nothing about its bytes. Otherwise the encoding comes from a BOM, the declaration, or UTF-8.
  bool textIsUtf8 = false;
};

// Why and where a text was refused: the parser's first fatal complaint, the refusal of a document
// type declaration, or of an element nested deeper than kMaxElementDepth.
struct ParseFailure {
  std::string reason;  // without the parser's trailing line break
  int line = 1;
  int column = 0;
  std::size_t byteOffset = 0;  // input bytes read when the complaint was raised
};

// As ParseDocument, but a text that is not well-formed gives null and fills `failure`.
base::xml::DocPtr TryParseDocument(std::string_view bytes, const ParseOptions& options,
                                   ParseFailure& failure);

// Reads `bytes` as TryParseDocument does (the same options and refusals, and the same events as
// its reading would give), but hands what it reads to `handler`'s SAX2 callbacks instead of
// building a tree. The callbacks are called with the parser context, whose `_private` is `target`.
// Returns false when the text was refused or is not well-formed, or a callback stopped the parser;
// the reason is then not kept, so a caller that needs it reads the text again with
// TryParseDocument.
bool TryStreamDocument(std::string_view bytes, const ParseOptions& options, const xmlSAXHandler& handler,
                       void* target);

// Parses `bytes`; raises EDOMParseError with the message "%s%s%s: %d%s%s" (reason, CR LF,
// "Line", line number, CR LF, the first 40 characters of the offending line).
base::xml::DocPtr ParseDocument(std::string_view bytes, const ParseOptions& options);

}  // namespace gate::xml
