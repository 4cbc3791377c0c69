#include "gateway/xml/xml_parse.h"

#include <libxml/parserInternals.h>

#include <limits>
#include <string>

#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"

namespace gate::xml {
namespace {

constexpr std::size_t kSourceLineExcerpt = 40;
constexpr const char* kDoctypeRefused = "Document type declarations are not allowed";

struct ParseGuard {
  bool doctypeSeen = false;
};

// Called by the parser at "<!DOCTYPE name ...": stop right there, before the subset is read.
void RefuseInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  static_cast<ParseGuard*>(ctxt->_private)->doctypeSeen = true;
  xmlStopParser(ctxt);
}

std::string TrimLineBreaks(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The first characters (not bytes) of line `lineNumber` of the source text.
std::string SourceLineExcerpt(std::string_view source, int lineNumber) {
  std::size_t start = 0;
  for (int line = 1; line < lineNumber && start < source.size(); ++line) {
    std::size_t next = source.find_first_of("\r\n", start);
    if (next == std::string_view::npos) return {};
    start = next + ((source[next] == '\r' && next + 1 < source.size() && source[next + 1] == '\n') ? 2 : 1);
  }
  std::size_t end = source.find_first_of("\r\n", start);
  std::string_view line = source.substr(start, end == std::string_view::npos ? source.npos : end - start);
  std::size_t bytes = 0;
  for (std::size_t chars = 0; bytes < line.size() && chars < kSourceLineExcerpt; ++chars) {
    ++bytes;
    while (bytes < line.size() && (static_cast<unsigned char>(line[bytes]) & 0xC0) == 0x80) ++bytes;
  }
  return std::string(line.substr(0, bytes));
}

[[noreturn]] void RaiseParseError(std::string_view source, const std::string& reason, int line) {
  throw EDOMParseError(FormatMessage("%s%s%s: %d%s%s", {reason, "\r\n", "Line", std::to_string(line),
                                                         "\r\n", SourceLineExcerpt(source, line)}));
}

}  // namespace

DocPtr ParseDocument(std::string_view bytes, const ParseOptions& options) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw EDOMParseError("Document too large");
  }
  ParserCtxtPtr ctxt(xmlNewParserCtxt());
  if (!ctxt) throw std::bad_alloc();
  ParseGuard guard;
  ctxt->_private = &guard;
  ctxt->sax->internalSubset = RefuseInternalSubset;

  int flags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
  if (!options.keepBlankText) flags |= XML_PARSE_NOBLANKS;
  const char* encoding = nullptr;
  if (options.textIsUtf8) {
    flags |= XML_PARSE_IGNORE_ENC;
    encoding = "UTF-8";
  }
  DocPtr doc(xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr,
                               encoding, flags));
  if (guard.doctypeSeen) {
    RaiseParseError(bytes, kDoctypeRefused, ctxt->input ? ctxt->input->line : 1);
  }
  if (!doc || !ctxt->wellFormed) {
    const xmlError* error = xmlCtxtGetLastError(ctxt.get());
    std::string reason = error && error->message ? TrimLineBreaks(error->message) : "Invalid XML";
    int line = error && error->line > 0 ? error->line : 1;
    RaiseParseError(bytes, reason, line);
  }
  return doc;
}

}  // namespace gate::xml
