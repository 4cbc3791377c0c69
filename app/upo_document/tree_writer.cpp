#include "app/upo_document/tree_writer.h"

#include <libxml/encoding.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include <new>
#include <string>

#include "app/upo_document/upo_document_texts.h"
#include "gateway/base/errors.h"
#include "gateway/base/text_format.h"
#include "gateway/xml/xml_ptr.h"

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
  throw gate::Exception(description.empty() ? std::string(upo_texts::kSerialisationFailed) : description);
}

}  // namespace

bool WriteTree(xmlDoc& doc, const XmlDeclaration& declaration, TreeEncoding encoding, ByteSink& sink) {
  std::string encodingName(upo_texts::kUtf8);
  xmlCharEncodingHandler* converter = nullptr;  // none: the tree's own UTF-8 goes out as it is
  if (encoding == TreeEncoding::kDeclared && declaration.present && !declaration.encoding.empty() &&
      !NamesUtf8(declaration.encoding)) {
    encodingName = declaration.encoding;
    converter = xmlFindCharEncodingHandler(encodingName.c_str());
    if (converter == nullptr) {
      throw gate::Exception(gate::FormatMessage(upo_texts::kUnsupportedEncoding, {encodingName}));
    }
  }

  SinkState state{&sink};
  xmlResetLastError();
  gate::xml::OutputBufferPtr out(xmlOutputBufferCreateIO(WriteToSink, nullptr, &state, converter));
  if (!out) {
    if (converter != nullptr) xmlCharEncCloseFunc(converter);
    throw std::bad_alloc();
  }
  if (declaration.present) {
    std::string line = FormatXmlDeclaration(declaration) + "\n";
    xmlOutputBufferWrite(out.get(), static_cast<int>(line.size()), line.c_str());
  }
  // Naming the encoding (UTF-8 included) keeps libxml2 from writing non-ASCII characters as
  // character references; without a format flag nothing is indented or dropped.
  for (xmlNode* node = doc.children; node != nullptr; node = node->next) {
    xmlNodeDumpOutput(out.get(), &doc, node, 0, 0, encodingName.c_str());
    xmlOutputBufferWrite(out.get(), 1, "\n");
  }
  int result = xmlOutputBufferClose(out.release());
  if (state.refused) return false;
  if (result < 0) RaiseLibraryFailure();
  return true;
}

}  // namespace app
