#include "app/upo_document/upo_document.h"

#include <exception>
#include <new>
#include <utility>

#include "app/upo_document/crlf_lines.h"
#include "app/upo_document/replacing_file.h"
#include "app/upo_document/streamed_serialisation.h"
#include "app/upo_document/tree_writer.h"
#include "app/upo_document/upo_document_texts.h"
#include "app/upo_document/upo_parse_options.h"
#include "app/upo_document/xml_declaration.h"
#include "foundation/exception.h"
#include "foundation/xml/xml_ptr.h"
#include "gateway/base/released_string.h"
#include "gateway/xml/xml_parse.h"

namespace app {

struct UpoDocument::Impl {
  // The line list, kept joined (each line followed by CR LF): that is the form in which it is
  // parsed and read, and a 20 MiB UPO would otherwise cost a string per line.
  std::string text;
  // While active, one of two forms: the tree, or (for every text the parser takes without a tree)
  // what the tree's serialisation would be after the declaration line, which is all that is ever
  // read of it and a fraction of its size.
  base::xml::DocPtr tree;  // may be an empty document
  bool streamed = false;
  std::string serialised;
  // The tree's XML declaration; libxml2 keeps none as a node, and with the text read as UTF-8
  // whatever it declares, it does not keep the declared encoding either.
  XmlDeclaration declaration;

  // The serialisation in `encoding`; false when the sink refused bytes.
  bool Write(TreeEncoding encoding, ByteSink& sink) const {
    return streamed ? WriteSerialisedTree(serialised, declaration, encoding, sink)
                    : WriteTree(*tree, declaration, encoding, sink);
  }

  // `target`: a file the user named, or a name the program made in a folder.
  template <typename Target>
  void Save(const Target& target) const {
    ReplacingFile file(target);
    if (!Write(TreeEncoding::kDeclared, file)) file.RaiseWriteFailure();
    file.Commit();
  }
};

namespace {

// Captures a failure inside the serialiser's callback, to be raised once libxml2 has returned.
class FailureKeeper {
 public:
  template <typename Action>
  bool Run(Action action) noexcept {
    try {
      action();
      return true;
    } catch (...) {
      failure_ = std::current_exception();
      return false;
    }
  }
  void RaiseIfFailed() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::exception_ptr failure_;
};

// The serialised bytes as they are.
class ByteStringSink final : public ByteSink {
 public:
  explicit ByteStringSink(std::string& out) : out_(out) {}
  bool Write(std::string_view bytes) noexcept override {
    return keeper_.Run([&] { out_.append(bytes); });
  }
  void Finish() const { keeper_.RaiseIfFailed(); }

 private:
  std::string& out_;
  FailureKeeper keeper_;
};

// The serialised tree as the document's text, line breaks as CR LF.
class CrLfTextSink final : public ByteSink {
 public:
  explicit CrLfTextSink(std::string& out) : writer_(out) {}

  bool Write(std::string_view bytes) noexcept override {
    return keeper_.Run([&] { writer_.Append(bytes); });
  }
  void Finish() {
    keeper_.RaiseIfFailed();
    writer_.Finish();
  }

 private:
  CrLfLineWriter writer_;
  FailureKeeper keeper_;
};

// libxml2 writes non-ASCII characters of attribute values as character references when the
// tree has no encoding; the tree's own text is UTF-8, so that is what it is marked as.
void MarkAsUtf8(xmlDoc& tree) {
  if (tree.encoding != nullptr) return;
  tree.encoding = xmlStrdup(base::xml::XmlChars(upo_texts::kUtf8.data()));
  if (tree.encoding == nullptr) throw std::bad_alloc();
}

}  // namespace

UpoDocument::UpoDocument() : impl_(std::make_unique<Impl>()) {
  impl_->text = JoinedCrLfLines(upo_texts::kInitialText);
}

UpoDocument::~UpoDocument() = default;

void UpoDocument::SetXML(std::string_view text) {
  SetActive(false);
  // Swapped rather than assigned, so that a long text's buffer goes also when the new one is short.
  std::string joined = JoinedCrLfLines(text);
  impl_->text.swap(joined);
}

void UpoDocument::SetActive(bool active) {
  if (active == Active()) return;
  if (!active) {
    impl_->tree.reset();
    impl_->streamed = false;
    gate::ReleaseString(impl_->serialised);
    impl_->declaration = {};
    return;
  }
  if (impl_->text.empty()) {
    base::xml::DocPtr empty(xmlNewDoc(base::xml::XmlChars(upo_texts::kDefaultVersion.data())));
    if (!empty) throw std::bad_alloc();
    MarkAsUtf8(*empty);
    impl_->declaration = {};
    impl_->tree = std::move(empty);
    return;
  }
  std::string serialised;
  // The serialisation is about as long as the text it is read from.
  serialised.reserve(impl_->text.size());
  if (SerialiseWhileParsing(impl_->text, serialised)) {
    impl_->declaration = ReadXmlDeclaration(impl_->text);
    impl_->serialised = std::move(serialised);
    impl_->streamed = true;
    return;
  }
  // Refused: the tree's parse gives the error, or the tree for what only its serialiser writes.
  gate::ReleaseString(serialised);
  base::xml::DocPtr parsed = gate::xml::ParseDocument(impl_->text, kUpoParseOptions);
  MarkAsUtf8(*parsed);
  impl_->declaration = ReadXmlDeclaration(impl_->text);
  impl_->tree = std::move(parsed);
}

bool UpoDocument::Active() const { return impl_->streamed || impl_->tree != nullptr; }

void UpoDocument::SetEncoding(std::string_view name) {
  if (!Active()) throw base::Exception(std::string(upo_texts::kNoActiveDocument));
  XmlDeclaration rewritten;
  rewritten.present = true;
  rewritten.version = impl_->declaration.version.empty() ? std::string(upo_texts::kDefaultVersion)
                                                         : impl_->declaration.version;
  rewritten.encoding = std::string(name);
  rewritten.standalone = impl_->declaration.standalone;
  impl_->declaration = std::move(rewritten);
}

const std::string& UpoDocument::XML() {
  if (Active()) {
    // On an active document the text is only ever the tree's serialisation, so it is written over
    // in place: the buffer of the text the tree was parsed from, about as long, is reused rather
    // than a second one of a UPO's size taken.
    impl_->text.clear();
    CrLfTextSink sink(impl_->text);
    impl_->Write(TreeEncoding::kUtf8, sink);
    sink.Finish();
  }
  return impl_->text;
}

void UpoDocument::SaveToFile(const std::string& path) const {
  if (!Active()) throw base::Exception(std::string(upo_texts::kNoActiveDocument));
  impl_->Save(path);
}

void UpoDocument::SaveToFile(const FolderEntry& entry) const {
  if (!Active()) throw base::Exception(std::string(upo_texts::kNoActiveDocument));
  impl_->Save(entry);
}

std::string UpoDocument::FileBytes() const {
  if (!Active()) throw base::Exception(std::string(upo_texts::kNoActiveDocument));
  std::string bytes;
  bytes.reserve(impl_->text.size());
  ByteStringSink sink(bytes);
  impl_->Write(TreeEncoding::kDeclared, sink);
  sink.Finish();
  return bytes;
}

void LoadUpo(UpoDocument& document, std::string upoText) {
  document.SetXML(upoText);
  // The document holds its own line list now; the received text goes before that is parsed.
  gate::ReleaseString(upoText);
  document.SetActive(true);
  document.SetEncoding(upo_texts::kUtf8);
}

}  // namespace app
