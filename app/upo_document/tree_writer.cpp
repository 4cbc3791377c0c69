#include "app/upo_document/tree_writer.h"

#include <libxml/encoding.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include <new>
#include <string>

#include "app/upo_document/upo_document_texts.h"
#include "foundation/exception.h"
#include "foundation/xml/xml_ptr.h"
#include "gateway/base/text_format.h"

namespace app {
namespace {

struct SinkState {
  ByteSink* sink;
  bool refused = false;
};

int WriteToSink(void* context, const char* bytes, int length) {
  auto* state = static_cast<SinkState*>(context);
  if (length <= 0) return 0;
  if (!state->sink->Write(std::string_view(bytes, static_cast<std::size_t>(length)))) {
    state->refused = true;
    return -1;
  }
  return length;
}

[[noreturn]] void RaiseLibraryFailure() {
  const xmlError* error = xmlGetLastError();
  std::string description = error && error->message ? error->message : "";
  description = upo_texts::FailureDescription(description);
  throw base::Exception(description.empty() ? std::string(upo_texts::kSerialisationFailed) : description);
}

bool NeedsConverter(const XmlDeclaration& declaration, TreeEncoding encoding) {
  return encoding == TreeEncoding::kDeclared && declaration.present && !declaration.encoding.empty() &&
         !NamesUtf8(declaration.encoding);
}

// An output buffer into `sink` that converts to the declared encoding where the target asks for
// one other than UTF-8, with the declaration line already written.
class TreeOutput {
 public:
  TreeOutput(const XmlDeclaration& declaration, TreeEncoding encoding, ByteSink& sink) : state_{&sink} {
    xmlCharEncodingHandler* converter = nullptr;  // none: the tree's own UTF-8 goes out as it is
    if (NeedsConverter(declaration, encoding)) {
      encodingName_ = declaration.encoding;
      converter = xmlFindCharEncodingHandler(encodingName_.c_str());
      if (converter == nullptr) {
        throw base::Exception(gate::FormatMessage(upo_texts::kUnsupportedEncoding, {encodingName_}));
      }
    }
    xmlResetLastError();
    out_.reset(xmlOutputBufferCreateIO(WriteToSink, nullptr, &state_, converter));
    if (!out_) {
      if (converter != nullptr) xmlCharEncCloseFunc(converter);
      throw std::bad_alloc();
    }
    if (declaration.present) {
      std::string line = FormatXmlDeclaration(declaration) + "\n";
      Write(line);
    }
  }

  TreeOutput(const TreeOutput&) = delete;
  TreeOutput& operator=(const TreeOutput&) = delete;

  xmlOutputBuffer* Buffer() const { return out_.get(); }
  const char* EncodingName() const { return encodingName_.c_str(); }
  void Write(std::string_view bytes) {
    xmlOutputBufferWrite(out_.get(), static_cast<int>(bytes.size()), bytes.data());
  }

  // Flushes and closes; false when the sink refused bytes.
  bool Close() {
    int result = xmlOutputBufferClose(out_.release());
    if (state_.refused) return false;
    if (result < 0) RaiseLibraryFailure();
    return true;
  }

 private:
  std::string encodingName_{upo_texts::kUtf8};
  SinkState state_;
  base::xml::OutputBufferPtr out_;
};

}  // namespace

bool WriteTree(xmlDoc& doc, const XmlDeclaration& declaration, TreeEncoding encoding, ByteSink& sink) {
  TreeOutput out(declaration, encoding, sink);
  // Naming the encoding (UTF-8 included) keeps libxml2 from writing non-ASCII characters as
  // character references; without a format flag nothing is indented or dropped.
  for (xmlNode* node = doc.children; node != nullptr; node = node->next) {
    xmlNodeDumpOutput(out.Buffer(), &doc, node, 0, 0, out.EncodingName());
    out.Write("\n");
  }
  return out.Close();
}

bool WriteSerialisedTree(std::string_view serialised, const XmlDeclaration& declaration,
                         TreeEncoding encoding, ByteSink& sink) {
  if (!NeedsConverter(declaration, encoding)) {
    // UTF-8 in and out: the bytes go to the sink as they are, not through libxml2's buffer.
    if (declaration.present && !sink.Write(FormatXmlDeclaration(declaration) + "\n")) return false;
    return sink.Write(serialised);
  }
  TreeOutput out(declaration, encoding, sink);
  // Pieces a converter can take in one go; the buffer is a C API sized in int.
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  for (std::size_t at = 0; at < serialised.size(); at += kPiece) out.Write(serialised.substr(at, kPiece));
  return out.Close();
}

}  // namespace app
