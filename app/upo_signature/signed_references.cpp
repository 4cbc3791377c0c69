/*
 * Works out which nodes of a document a signature's references take in; it computes no digest. The
 * constructor reads the SignedInfo once, raises SignatureFault for a URI form, transform or
 * canonicalization it does not accept, and keeps a short record of each Reference. Cover and
 * CoverContent then answer from those records by position in the tree. The records hold pointers
 * into the document, so it must outlive this object and keep its structure, and its Ids must be
 * registered with libxml2 before construction.
 */
#include "app/upo_signature/signed_references.h"

#include <xmlsec/strings.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/upo_signature/dsig_names.h"
#include "app/upo_signature/signature_fault.h"
#include "app/upo_signature/signature_texts.h"
#include "foundation/xml/xml_walk.h"
#include "gateway/base/shown_text.h"
#include "gateway/base/text_format.h"

namespace app {
namespace {

constexpr std::string_view kSignedInfo = "SignedInfo";
constexpr std::string_view kCanonicalizationMethod = "CanonicalizationMethod";
constexpr std::string_view kReference = "Reference";
constexpr std::string_view kTransforms = "Transforms";
constexpr std::string_view kTransform = "Transform";
constexpr std::string_view kSignedProperties = "SignedProperties";
constexpr const char* kUriAttribute = "URI";
constexpr const char* kTypeAttribute = "Type";
constexpr const char* kAlgorithmAttribute = "Algorithm";
constexpr std::string_view kSignedPropertiesType = "http://uri.etsi.org/01903#SignedProperties";
constexpr char kFragmentMark = '#';
// An XPointer ("#xpointer(id('x'))") is an XPath expression; a bare Id holds no parenthesis.
constexpr std::string_view kXPointerMarks = "()";

std::string_view Text(const xmlChar* text) { return base::xml::Chars(text); }

// Inclusive and exclusive C14N, 1.0 and 1.1, each with and without comments.
bool IsCanonicalization(std::string_view algorithm) {
  const std::array<const xmlChar*, 6> kinds = {xmlSecHrefC14N,    xmlSecHrefC14NWithComments,
                                               xmlSecHrefC14N11,  xmlSecHrefC14N11WithComments,
                                               xmlSecHrefExcC14N, xmlSecHrefExcC14NWithComments};
  return std::ranges::any_of(kinds, [&](const xmlChar* kind) { return Text(kind) == algorithm; });
}

bool IsEnveloped(std::string_view algorithm) { return Text(xmlSecHrefEnveloped) == algorithm; }

// Keeps a missing attribute apart from an empty one: URI="" selects the whole document, while a
// Reference without URI is refused.
std::optional<std::string> Attribute(const xmlNode& element, const char* name) {
  if (xmlHasProp(&element, base::xml::XmlChars(name)) == nullptr) return std::nullopt;
  base::xml::XmlCharPtr value(xmlGetProp(&element, base::xml::XmlChars(name)));
  return value ? std::string(Text(value.get())) : std::string();
}

// Algorithms and URIs come from the document and may be of any length, so they go through CutText
// before they enter a message.
std::string Quoted(std::string_view documentText) { return gate::CutText(documentText); }

// Indentation before an element is a text node of its own, so the first child is not enough.
const xmlNode* FirstElementChild(const xmlNode& parent) {
  for (const xmlNode* child = parent.children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) return child;
  }
  return nullptr;
}

// The element whose Id is `id`; null when none has it.
const xmlNode* ElementWithId(const xmlDoc& document, std::string_view id) {
  // libxml2 answers from its table of registered Ids and returns the attribute; the element is
  // that attribute's parent.
  const xmlAttr* attribute =
      xmlGetID(const_cast<xmlDoc*>(&document), base::xml::XmlChars(std::string(id).c_str()));
  return attribute != nullptr ? attribute->parent : nullptr;
}

// Raises SignatureFault unless each ds:Transform of `reference` is enveloped-signature or C14N;
// whether one is enveloped-signature.
bool ReadTransforms(const xmlNode& reference) {
  bool enveloped = false;
  for (const xmlNode* transforms = reference.children; transforms != nullptr; transforms = transforms->next) {
    if (!IsDsig(transforms, kTransforms)) continue;
    for (const xmlNode* transform = transforms->children; transform != nullptr; transform = transform->next) {
      if (!IsDsig(transform, kTransform)) continue;
      // A missing Algorithm becomes "", which matches no accepted transform and is refused below.
      const std::string algorithm = Attribute(*transform, kAlgorithmAttribute).value_or("");
      if (IsEnveloped(algorithm)) {
        enveloped = true;
      } else if (!IsCanonicalization(algorithm)) {
        // Other transforms, such as XPath or XSLT, can drop or rewrite parts of the selected
        // subtree. Covers reasons by position alone, so its answer would no longer hold if they
        // were let through.
        throw SignatureFault(gate::FormatMessage(signature_texts::kRefusedTransform, {Quoted(algorithm)}));
      }
    }
  }
  return enveloped;
}

void CheckCanonicalization(const xmlNode& method) {
  const std::string algorithm = Attribute(method, kAlgorithmAttribute).value_or("");
  if (!IsCanonicalization(algorithm)) {
    throw SignatureFault(gate::FormatMessage(signature_texts::kRefusedCanonicalization, {Quoted(algorithm)}));
  }
}

}  // namespace

// With no SignedInfo in first place the list stays empty, and such a signature covers nothing. An
// exception from any child leaves no object behind, so an existing one has only accepted
// references.
SignedReferences::SignedReferences(const xmlNode& signature) : signature_(&signature) {
  // xmlsec reads the SignedInfo only as the Signature's first element.
  const xmlNode* signedInfo = FirstElementChild(signature);
  if (!IsDsig(signedInfo, kSignedInfo)) return;
  for (const xmlNode* child = signedInfo->children; child != nullptr; child = child->next) {
    if (IsDsig(child, kCanonicalizationMethod)) CheckCanonicalization(*child);
    if (IsDsig(child, kReference)) references_.push_back(ReadReference(*child));
  }
}

SignedReferences::Reference SignedReferences::ReadReference(const xmlNode& element) const {
  const std::optional<std::string> uri = Attribute(element, kUriAttribute);
  if (!uri) throw SignatureFault(std::string(signature_texts::kReferenceWithoutUri));
  Reference reference;
  const xmlDoc& document = *signature_->doc;
  if (uri->empty()) {
    // libxml2 links the root element to the document as its parent, with the node's layout.
    reference.selected = reinterpret_cast<const xmlNode*>(&document);
  } else if (uri->front() == kFragmentMark) {
    const std::string_view id = std::string_view(*uri).substr(1);
    // "#" alone and "#xpointer(/)" are refused here; "#abc" goes on with the Id "abc".
    if (id.empty() || id.find_first_of(kXPointerMarks) != std::string_view::npos) {
      throw SignatureFault(gate::FormatMessage(signature_texts::kRefusedReferenceUri, {Quoted(*uri)}));
    }
    // An Id that no element has is not an error at this point: the selection stays null, and
    // Covers answers false for it.
    reference.selected = ElementWithId(document, id);
  }
  // Any other URI points outside the document, which xmlsec refuses for every reference.
  reference.removesSignature = ReadTransforms(element);
  // Either sign is enough, since Type is optional and a Reference may point at SignedProperties
  // without it. The element counts by local name in any namespace. A selected document node fails
  // IsElementNamed on its type.
  reference.toSignedProperties =
      Attribute(element, kTypeAttribute) == kSignedPropertiesType ||
      (reference.selected != nullptr && IsElementNamed(reference.selected, kSignedProperties));
  return reference;
}

// Two shapes show the rule. With URI="" and enveloped-signature, a root receipt is covered, though
// nodes inside its Signature are not. With "#r" naming an Object inside the Signature and no such
// transform, the Object's content is covered; adding the transform would take it out again.
bool SignedReferences::Covers(const Reference& reference, const xmlNode& node) const {
  if (reference.selected == nullptr || !base::xml::IsWithin(node, *reference.selected)) return false;
  return !(reference.removesSignature && base::xml::IsWithin(node, *signature_));
}

// One reference must cover the node by itself; partial selections are not added together.
// References to SignedProperties count here too.
bool SignedReferences::Cover(const xmlNode& node) const {
  return std::ranges::any_of(references_,
                             [&](const Reference& reference) { return Covers(reference, node); });
}

// Leaves out references to SignedProperties, which describe the signature and not the receipt.
// FindSignedReceipt relies on this: a receipt reached only through such a reference is reported as
// not covered.
bool SignedReferences::CoverContent(const xmlNode& node) const {
  return std::ranges::any_of(references_, [&](const Reference& reference) {
    return !reference.toSignedProperties && Covers(reference, node);
  });
}

}  // namespace app
