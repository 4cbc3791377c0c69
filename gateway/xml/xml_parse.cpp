#include "gateway/xml/xml_parse.h"

#include <libxml/parserInternals.h>

#include <limits>
#include <string>
#include <utility>

#include "foundation/ascii.h"
#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"

namespace gate::xml {
namespace {

constexpr std::size_t kSourceLineExcerpt = 40;
constexpr std::string_view kDoctypeRefused = "Document type declarations are not allowed";
constexpr std::string_view kInvalidXml = "Invalid XML";
constexpr std::string_view kCdataOpening = "<![CDATA[";
constexpr std::string_view kTooDeep = "Excessive depth in document: more than %s nested elements";

std::string TrimLineBreaks(std::string_view text) {
  return std::string(base::ascii::TrimEnd(text, base::ascii::kLineBreaks));
}

// What the guard itself stopped the parser for, before the parser found any fault.
struct Refusal {
  bool refused = false;
  ParseFailure failure;
};

struct ParseGuard {
  Refusal refusal;
  // Stopping the parser empties its input, so the place is noted when the parser complains.
  bool complained = false;
  ParseFailure firstComplaint;
};

std::size_t InputOffset(xmlParserCtxt* ctxt) {
  long consumed = xmlByteConsumed(ctxt);
  return consumed > 0 ? static_cast<std::size_t>(consumed) : 0;
}

// Notes why and where, marks the text as not well-formed and stops the parser right there.
void Refuse(xmlParserCtxt& ctxt, Refusal& refusal, std::string reason) {
  refusal.refused = true;
  refusal.failure.reason = std::move(reason);
  refusal.failure.line = ctxt.input ? ctxt.input->line : 1;
  refusal.failure.column = ctxt.input ? ctxt.input->col : 0;
  refusal.failure.byteOffset = InputOffset(&ctxt);
  ctxt.wellFormed = 0;
  xmlStopParser(&ctxt);
}

// Called by the parser at "<!DOCTYPE name ...": stop right there, before the subset is read.
void RefuseInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  Refuse(*ctxt, static_cast<ParseGuard*>(ctxt->_private)->refusal, std::string(kDoctypeRefused));
}

// Sits in front of the handler's element callback. The context's `_private` belongs to the
// handler's callbacks, so the limit is found through the parser's own copy of the handler, whose
// `_private` libxml2 leaves to its user.
struct DepthLimit {
  startElementNsSAX2Func inner = nullptr;
  Refusal* refusal = nullptr;
};

void StartElementWithinDepth(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                             int namespaceCount, const xmlChar** namespaces, int attributeCount,
                             int defaultedCount, const xmlChar** attributes) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  const auto* limit = static_cast<const DepthLimit*>(ctxt->sax->_private);
  // The parser records an element as open only after this call: nameNr counts its ancestors.
  if (ctxt->nameNr >= kMaxElementDepth) {
    Refuse(*ctxt, *limit->refusal, FormatMessage(kTooDeep, {std::to_string(kMaxElementDepth)}));
    return;
  }
  if (limit->inner) {
    limit->inner(ctx, localname, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount,
                 attributes);
  }
}

void LimitDepth(xmlParserCtxt& ctxt, DepthLimit& limit, Refusal& refusal) {
  limit.inner = ctxt.sax->startElementNs;
  limit.refusal = &refusal;
  ctxt.sax->startElementNs = StartElementWithinDepth;
  ctxt.sax->_private = &limit;
}

// A fatal complaint, or a namespace error (an undeclared prefix, a doubled attribute by namespace):
// the text is not namespace-well-formed, which is what every reader here requires. Namespace
// warnings (a namespace name that is no absolute URI) and validity complaints leave it so.
bool IsWellFormednessError(const xmlError& error) {
  return error.level == XML_ERR_FATAL || (error.domain == XML_FROM_NAMESPACE && error.level == XML_ERR_ERROR);
}

void NoteFirstComplaint(void* ctx, xmlError* error) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  auto* guard = static_cast<ParseGuard*>(ctxt->_private);
  if (guard->complained || !error || !IsWellFormednessError(*error)) return;
  guard->complained = true;
  guard->firstComplaint.reason = error->message ? TrimLineBreaks(error->message) : kInvalidXml;
  guard->firstComplaint.line = error->line > 0 ? error->line : 1;
  guard->firstComplaint.column = error->int2;
  guard->firstComplaint.byteOffset = InputOffset(ctxt);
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
  throw EDOMParseError(FormatMessage("%s%s%s: %d%s%s", {reason, "\r\n", "Line", std::to_string(line), "\r\n",
                                                        SourceLineExcerpt(source, line)}));
}

int ParserFlags(const ParseOptions& options) {
  // Compact: short text lives inside its node rather than in an allocation of its own, which
  // for a UPO of many thousand small elements is a good part of the tree.
  int flags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE | XML_PARSE_COMPACT;
  if (!options.keepBlankText) flags |= XML_PARSE_NOBLANKS;
  // Ignoring the declared encoding leaves the parser on its default, UTF-8, reading the bytes in
  // place; naming "UTF-8" instead would pass the whole text through a converter.
  if (options.textIsUtf8) flags |= XML_PARSE_IGNORE_ENC;
  return flags;
}

int ParsedSize(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw EDOMParseError("Document too large");
  }
  return static_cast<int>(bytes.size());
}

// A streamed read keeps no reason: any refusal or complaint that would fail the tree's parse
// stops it, and the caller asks the tree's parse for the message.
void StopAtInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  ctxt->wellFormed = 0;
  xmlStopParser(ctxt);
}

void StopAtComplaint(void* ctx, xmlError* error) {
  if (!error || !IsWellFormednessError(*error)) return;
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  ctxt->wellFormed = 0;
  xmlStopParser(ctxt);
}

enum class ParserKind {
  // Given the whole text as its one and last chunk, the push parser reads a CDATA section (how the
  // gateway carries a UPO) several times faster than the pull parser, which takes it character by
  // character. It also keeps the line breaks inside the section as they came, where the pull
  // parser normalises them, so a text with a section is read by it as it always was.
  kPush,
  // Quicker on the rest (elements, references, text) and reading a copy of the bytes no larger than
  // the push parser's. It names a fault better ("Start tag expected" where the push parser says
  // "Extra content ..."), so a refusal is always told in its words.
  kPull,
};

ParserKind FirstReader(std::string_view bytes) {
  return bytes.find(kCdataOpening) != std::string_view::npos ? ParserKind::kPush : ParserKind::kPull;
}

// A parser context of `kind` whose SAX handler is `handler` (libxml2's tree builder when null), with
// `target` as its `_private`.
base::xml::ParserCtxtPtr NewParser(ParserKind kind, const xmlSAXHandler* handler, void* target) {
  base::xml::ParserCtxtPtr ctxt;
  if (kind == ParserKind::kPush) {
    ctxt.reset(xmlCreatePushParserCtxt(const_cast<xmlSAXHandler*>(handler), nullptr, nullptr, 0, nullptr));
  } else {
    ctxt.reset(xmlNewParserCtxt());
    if (ctxt && handler) *ctxt->sax = *handler;
  }
  if (!ctxt) throw std::bad_alloc();
  ctxt->_private = target;
  return ctxt;
}

// Reads all of `bytes` with `ctxt`; the tree, when its handler builds one. A complaint of the push
// parser marks the text as not well-formed, as the pull parser's own do.
base::xml::DocPtr RunParser(xmlParserCtxt& ctxt, ParserKind kind, std::string_view bytes,
                            const ParseOptions& options) {
  const int flags = ParserFlags(options);
  const int size = ParsedSize(bytes);
  if (kind == ParserKind::kPull) {
    return base::xml::DocPtr(xmlCtxtReadMemory(&ctxt, bytes.data(), size, nullptr, nullptr, flags));
  }
  xmlCtxtUseOptions(&ctxt, flags);
  constexpr int kLastChunk = 1;
  if (xmlParseChunk(&ctxt, bytes.data(), size, kLastChunk) != 0) ctxt.wellFormed = 0;
  return base::xml::DocPtr(std::exchange(ctxt.myDoc, nullptr));
}

// Parses under the guard; null when the text was refused or is not well-formed, and then
// `lastComplaint` holds the parser's last complaint.
base::xml::DocPtr GuardedParse(std::string_view bytes, const ParseOptions& options, ParserKind kind,
                               ParseGuard& guard, ParseFailure& lastComplaint) {
  base::xml::ParserCtxtPtr ctxt = NewParser(kind, nullptr, &guard);
  ctxt->sax->internalSubset = RefuseInternalSubset;
  ctxt->sax->serror = NoteFirstComplaint;
  DepthLimit depthLimit;
  LimitDepth(*ctxt, depthLimit, guard.refusal);
  base::xml::DocPtr doc = RunParser(*ctxt, kind, bytes, options);
  if (guard.refusal.refused) return nullptr;
  if (!doc || !ctxt->wellFormed || !ctxt->nsWellFormed) {
    const xmlError* error = xmlCtxtGetLastError(ctxt.get());
    lastComplaint.reason = error && error->message ? TrimLineBreaks(error->message) : kInvalidXml;
    lastComplaint.line = error && error->line > 0 ? error->line : 1;
    lastComplaint.column = error ? error->int2 : 0;
    return nullptr;
  }
  return doc;
}

// The tree of `bytes` as read by `kind` alone; null when that parser does not take it.
base::xml::DocPtr ParseWith(ParserKind kind, std::string_view bytes, const ParseOptions& options) {
  ParseGuard guard;
  ParseFailure lastComplaint;
  return GuardedParse(bytes, options, kind, guard, lastComplaint);
}

}  // namespace

base::xml::DocPtr TryParseDocument(std::string_view bytes, const ParseOptions& options,
                                   ParseFailure& failure) {
  // A text either parser accepts is taken, whichever reads it first.
  const ParserKind first = FirstReader(bytes);
  if (first == ParserKind::kPush) {
    if (base::xml::DocPtr doc = ParseWith(ParserKind::kPush, bytes, options)) return doc;
  }
  ParseGuard pullGuard;
  ParseFailure pullComplaint;
  if (base::xml::DocPtr doc = GuardedParse(bytes, options, ParserKind::kPull, pullGuard, pullComplaint))
    return doc;
  if (first == ParserKind::kPull) {
    if (base::xml::DocPtr doc = ParseWith(ParserKind::kPush, bytes, options)) return doc;
  }
  failure = pullGuard.refusal.refused ? pullGuard.refusal.failure
            : pullGuard.complained    ? pullGuard.firstComplaint
                                      : pullComplaint;
  return nullptr;
}

bool TryStreamDocument(std::string_view bytes, const ParseOptions& options, const xmlSAXHandler& handler,
                       void* target) {
  xmlSAXHandler guarded = handler;
  guarded.initialized = XML_SAX2_MAGIC;
  guarded.internalSubset = StopAtInternalSubset;
  guarded.serror = StopAtComplaint;
  // The parser that TryParseDocument asks first, so that the events are those its tree is built of.
  const ParserKind kind = FirstReader(bytes);
  base::xml::ParserCtxtPtr ctxt = NewParser(kind, &guarded, target);
  DepthLimit depthLimit;
  Refusal refusal;
  LimitDepth(*ctxt, depthLimit, refusal);
  RunParser(*ctxt, kind, bytes, options);
  return !refusal.refused && ctxt->wellFormed && ctxt->nsWellFormed;
}

base::xml::DocPtr ParseDocument(std::string_view bytes, const ParseOptions& options) {
  // The first fatal complaint names the fault; later ones only echo its consequences.
  ParseFailure failure;
  base::xml::DocPtr doc = TryParseDocument(bytes, options, failure);
  if (!doc) RaiseParseError(bytes, failure.reason, failure.line);
  return doc;
}

}  // namespace gate::xml
