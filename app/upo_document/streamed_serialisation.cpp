#include "app/upo_document/streamed_serialisation.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <exception>
#include <utility>

#include "app/upo_document/upo_parse_options.h"
#include "foundation/xml/xml_escape.h"
#include "foundation/xml/xml_ptr.h"
#include "gateway/xml/xml_parse.h"

namespace app {
namespace {

using base::xml::Chars;

// What libxml2's serialiser writes in place of a byte, for UTF-8 output of a tree marked UTF-8.
// Text content: the three markup characters, and CR, which a reader would otherwise take for a
// line break.
constexpr base::xml::EscapeTable kTextReplacements{
    {'<', "&lt;"}, {'>', "&gt;"}, {'&', "&amp;"}, {'\r', "&#13;"}};
// Attribute values: also the quote, and the blanks that a reader would normalise to spaces.
constexpr base::xml::EscapeTable kAttributeReplacements{{'<', "&lt;"},   {'>', "&gt;"},   {'&', "&amp;"},
                                                        {'"', "&quot;"}, {'\n', "&#10;"}, {'\r', "&#13;"},
                                                        {'\t', "&#9;"}};

// Where the parser leaves entities in an attribute value unreplaced, it writes each literal "&"
// as this reference; the tree decodes it back.
constexpr std::string_view kAmpersandReference = "&#38;";

std::string_view View(const xmlChar* text) {
  return text ? std::string_view(Chars(text)) : std::string_view();
}

std::string_view View(const xmlChar* begin, const xmlChar* end) {
  return std::string_view(Chars(begin), static_cast<std::size_t>(end - begin));
}

// SAX2 hands attributes as five pointers each.
constexpr int kAttributeFields = 5;
constexpr int kAttributeLocalName = 0;
constexpr int kAttributePrefix = 1;
constexpr int kAttributeValue = 3;
constexpr int kAttributeValueEnd = 4;

// The SAX2 callbacks' work: each event written as the tree's serialiser would write the node the
// tree builder makes of it.
class StreamedWriter {
 public:
  explicit StreamedWriter(std::string& out) : out_(out) {}

  // false: the text holds something written here differently from the tree, so it is not taken.
  bool StartElement(const xmlChar* localName, const xmlChar* prefix, int namespaceCount,
                    const xmlChar** namespaces, int attributeCount, const xmlChar** attributes) {
    BeginChild();
    out_ += '<';
    AppendQualifiedName(prefix, localName);
    for (int i = 0; i < namespaceCount; ++i) AppendNamespace(namespaces[2 * i], namespaces[2 * i + 1]);
    for (int i = 0; i < attributeCount; ++i) {
      const xmlChar** attribute = attributes + static_cast<std::ptrdiff_t>(i) * kAttributeFields;
      out_ += ' ';
      AppendQualifiedName(attribute[kAttributePrefix], attribute[kAttributeLocalName]);
      out_ += "=\"";
      if (!AppendAttributeValue(View(attribute[kAttributeValue], attribute[kAttributeValueEnd])))
        return false;
      out_ += '"';
    }
    startTagOpen_ = true;
    ++depth_;
    return true;
  }

  void EndElement(const xmlChar* localName, const xmlChar* prefix) {
    FlushCdata();
    if (startTagOpen_) {
      out_ += "/>";
      startTagOpen_ = false;
    } else {
      out_ += "</";
      AppendQualifiedName(prefix, localName);
      out_ += '>';
    }
    --depth_;
    EndTopLevelNode();
  }

  void Characters(std::string_view text) {
    if (depth_ == 0) return;  // the tree keeps no text outside the root
    BeginChild();
    base::xml::AppendEscaped(out_, text, kTextReplacements);
  }

  // The tree joins CDATA sections with nothing between them into one node, which is written with
  // every "]]>" split across two sections; so a run is gathered before it is written.
  void Cdata(std::string_view text) {
    if (depth_ == 0) return;
    if (!inCdata_) {
      BeginChild();
      inCdata_ = true;
    }
    cdata_.append(text);
  }

  void Comment(const xmlChar* text) {
    BeginChild();
    out_ += "<!--";
    out_ += View(text);
    out_ += "-->";
    EndTopLevelNode();
  }

  void ProcessingInstruction(const xmlChar* target, const xmlChar* data) {
    BeginChild();
    out_ += "<?";
    out_ += View(target);
    if (data != nullptr) {
      out_ += ' ';
      out_ += View(data);
    }
    out_ += "?>";
    EndTopLevelNode();
  }

 private:
  // A node begins inside the open element, or at the top level.
  void BeginChild() {
    FlushCdata();
    if (startTagOpen_) {
      out_ += '>';
      startTagOpen_ = false;
    }
  }

  void EndTopLevelNode() {
    if (depth_ == 0) out_ += '\n';
  }

  void FlushCdata() {
    if (!inCdata_) return;
    inCdata_ = false;
    constexpr std::string_view kOpen = "<![CDATA[";
    constexpr std::string_view kClose = "]]>";
    std::string_view rest = cdata_;
    if (rest.empty()) {
      out_ += kOpen;
      out_ += kClose;
    }
    // Each "]]>" ends one section after its "]]" and leaves the ">" to the next.
    for (std::size_t end = rest.find(kClose); end != std::string_view::npos; end = rest.find(kClose)) {
      out_ += kOpen;
      out_.append(rest.substr(0, end + 2));
      out_ += kClose;
      rest.remove_prefix(end + 2);
    }
    if (!rest.empty()) {
      out_ += kOpen;
      out_ += rest;
      out_ += kClose;
    }
    cdata_.clear();
  }

  void AppendQualifiedName(const xmlChar* prefix, const xmlChar* localName) {
    if (prefix != nullptr) {
      out_ += View(prefix);
      out_ += ':';
    }
    out_ += View(localName);
  }

  // As the tree's serialiser writes a declaration: the name as the parser read it, unescaped,
  // in double quotes unless it holds one.
  void AppendNamespace(const xmlChar* prefix, const xmlChar* uri) {
    const std::string_view name = View(prefix);
    if (name == "xml" || uri == nullptr) return;  // predefined: never declared on a node
    out_ += " xmlns";
    if (prefix != nullptr) {
      out_ += ':';
      out_ += name;
    }
    out_ += '=';
    const std::string_view value = View(uri);
    if (value.find('"') == std::string_view::npos) {
      out_ += '"';
      out_ += value;
      out_ += '"';
    } else if (value.find('\'') == std::string_view::npos) {
      out_ += '\'';
      out_ += value;
      out_ += '\'';
    } else {
      out_ += '"';
      for (char c : value) c == '"' ? out_ += "&quot;" : out_ += c;
      out_ += '"';
    }
  }

  bool AppendAttributeValue(std::string_view value) {
    // The literal "&" the tree holds for each reference left by the parser; any other reference
    // would be an entity of a document type, which the parser never gets to.
    while (true) {
      const std::size_t ampersand = value.find('&');
      base::xml::AppendEscaped(out_, value.substr(0, ampersand), kAttributeReplacements);
      if (ampersand == std::string_view::npos) return true;
      value.remove_prefix(ampersand);
      if (!value.starts_with(kAmpersandReference)) return false;
      out_ += "&amp;";
      value.remove_prefix(kAmpersandReference.size());
    }
  }

  std::string& out_;
  int depth_ = 0;
  bool startTagOpen_ = false;  // "<name ..." written, its ">" or "/>" not yet
  bool inCdata_ = false;
  std::string cdata_;
};

// The parser's context carries the writer and keeps the first failure of a callback, which stops
// the parser: libxml2 is C and must not be unwound through.
struct StreamTarget {
  explicit StreamTarget(std::string& out) : writer(out) {}
  StreamedWriter writer;
  bool refused = false;
  std::exception_ptr failure;
};

template <typename Action>
void Guarded(void* ctx, Action action) noexcept {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  auto* target = static_cast<StreamTarget*>(ctxt->_private);
  if (target->refused || target->failure) return;
  try {
    if (!action(target->writer)) {
      target->refused = true;
      xmlStopParser(ctxt);
    }
  } catch (...) {
    target->failure = std::current_exception();
    xmlStopParser(ctxt);
  }
}

void OnStartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                    int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                    const xmlChar** attributes) {
  Guarded(ctx, [&](StreamedWriter& writer) {
    return writer.StartElement(localName, prefix, namespaceCount, namespaces, attributeCount, attributes);
  });
}

void OnEndElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar*) {
  Guarded(ctx, [&](StreamedWriter& writer) {
    writer.EndElement(localName, prefix);
    return true;
  });
}

void OnCharacters(void* ctx, const xmlChar* text, int length) {
  Guarded(ctx, [&](StreamedWriter& writer) {
    writer.Characters(View(text, text + length));
    return true;
  });
}

void OnCdata(void* ctx, const xmlChar* text, int length) {
  Guarded(ctx, [&](StreamedWriter& writer) {
    writer.Cdata(View(text, text + length));
    return true;
  });
}

void OnComment(void* ctx, const xmlChar* text) {
  Guarded(ctx, [&](StreamedWriter& writer) {
    writer.Comment(text);
    return true;
  });
}

void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
  Guarded(ctx, [&](StreamedWriter& writer) {
    writer.ProcessingInstruction(target, data);
    return true;
  });
}

// An entity reference node is only made for an entity of a document type.
void OnReference(void* ctx, const xmlChar*) {
  Guarded(ctx, [](StreamedWriter&) { return false; });
}

xmlSAXHandler StreamingHandler() {
  xmlSAXHandler handler;
  std::memset(&handler, 0, sizeof handler);
  handler.startElementNs = OnStartElement;
  handler.endElementNs = OnEndElement;
  handler.characters = OnCharacters;
  handler.ignorableWhitespace = OnCharacters;
  handler.cdataBlock = OnCdata;
  handler.comment = OnComment;
  handler.processingInstruction = OnProcessingInstruction;
  handler.reference = OnReference;
  return handler;
}

}  // namespace

bool SerialiseWhileParsing(std::string_view text, std::string& out) {
  static const xmlSAXHandler handler = StreamingHandler();
  StreamTarget target(out);
  const bool read = gate::xml::TryStreamDocument(text, kUpoParseOptions, handler, &target);
  if (target.failure) std::rethrow_exception(target.failure);
  return read && !target.refused;
}

}  // namespace app
