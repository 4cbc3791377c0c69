/*
 * Turns the text of an answer into an object of the result class. ReadAnswer parses the text,
 * strips blank text nodes, checks the root element and walks the envelope's child elements;
 * ReadBody picks the response element and Fill copies its children into a new object through the
 * class's property list. Only the root is checked for its namespace: Header, Body, Fault and
 * property elements are matched by local name alone. The node pointers passed between these
 * functions belong to the document that ReadAnswer holds, so the result keeps strings and no
 * nodes.
 */
#include "gateway/typed_proxy/answer_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gateway/base/errors.h"
#include "gateway/base/soap_envelope.h"
#include "gateway/base/text_format.h"
#include "gateway/typed_proxy/dom_nodes.h"
#include "gateway/typed_proxy/proxy_messages.h"
#include "gateway/typed_proxy/soap_fault.h"
#include "gateway/typed_proxy/soap_names.h"
#include "gateway/xml/xml_parse.h"

namespace gate {
namespace {

constexpr const char* kNilInteger = "0";

bool IsBlank(const xmlChar* text) {
  for (; text && *text; ++text) {
    if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
  }
  return true;
}

// The parser's blank rule keeps whitespace-only text that is an element's only content, or that
// sits in mixed content; answers are read without any whitespace-only text node at all.
void DropBlankText(xmlNode* root) {
  // Walks the tree in document order without recursion, so the nesting depth of an answer costs no
  // call stack.
  xmlNode* node = root->children;
  while (node) {
    if (node->type == XML_ELEMENT_NODE && node->children) {
      node = node->children;
      continue;
    }
    // The successor is found before the node may be freed. In an element a holding b with text x,
    // then a space, the walk goes from x up to b and on to the space; from the space it climbs to
    // a, the root, and ends.
    xmlNode* climb = node;
    while (climb != root && !climb->next) climb = climb->parent;
    xmlNode* next = climb == root ? nullptr : climb->next;
    // CDATA sections have another node type, so a blank one stays.
    if (node->type == XML_TEXT_NODE && IsBlank(node->content)) {
      // The node must leave the tree before the smart pointer takes it over, or its parent and
      // siblings would still point at it.
      xmlUnlinkNode(node);
      base::xml::NodePtr dropped(node);
    }
    node = next;
  }
}

bool IsEnvelope(const xmlNode* root) {
  std::string_view ns = dom::NamespaceOf(root);
  // Both SOAP namespaces pass here, though the error text in ReadAnswer names only the 1.1 one as
  // expected.
  return dom::LocalName(root) == soap_envelope::kEnvelope &&
         (ns == soap_envelope::kSoap11Namespace || ns == soap_names::kSoap12Envelope);
}

bool IsMarkedNil(const xmlNode* element, std::initializer_list<const char*> attributeNames) {
  return std::any_of(attributeNames.begin(), attributeNames.end(), [element](const char* name) {
    std::optional<std::string> value = dom::Attribute(element, name, soap_names::kXmlSchemaInstance);
    return value && dom::IsTrueValue(*value);
  });
}

// No header types are registered, so no entry is ever handled.
void CheckHeaderEntries(const xmlNode* header) {
  for (xmlNode* entry = dom::FirstChildElement(header); entry; entry = dom::NextSiblingElement(entry)) {
    std::optional<std::string> mustUnderstand = dom::Attribute(entry, soap_names::kMustUnderstand, nullptr);
    if (mustUnderstand && dom::IsTrueValue(*mustUnderstand)) {
      throw ERemotableException(
          FormatMessage(proxy_messages::kMustUnderstandNotHandled, {std::string(dom::LocalName(entry))}));
    }
  }
}

void Fill(xmlDoc* doc, xmlNode* element, const ClassInfo& resultClass, TRemotable& object) {
  // Elements already given to a property. Two properties with the same name thus receive the first
  // and the second element of that name, not the first one twice.
  std::vector<const xmlNode*> taken;
  taken.reserve(resultClass.properties.size());
  for (const PropertyInfo& property : resultClass.properties) {
    xmlNode* match = nullptr;
    for (xmlNode* child = dom::FirstChildElement(element); child && !match;
         child = dom::NextSiblingElement(child)) {
      if (dom::LocalName(child) == property.name &&
          std::find(taken.begin(), taken.end(), child) == taken.end()) {
        match = child;
      }
    }
    // A property without an element keeps the value that create() gave it, and elements that match
    // no property are ignored.
    if (!match) continue;
    taken.push_back(match);
    std::string text;
    if (IsMarkedNil(match, {soap_names::kNil, soap_names::kNull})) {
      // A nil integer is set from the text "0"; a nil element of any other kind is set from an
      // empty text.
      if (property.kind == PropertyKind::Int32) text = kNilInteger;
    } else {
      text = dom::CharacterDataOrMarkup(doc, match);
    }
    // If the conversion raises, ReadBody's pointer destroys the object, so a caller never sees one
    // that is half filled.
    property.setWire(object, std::move(text));
  }
}

std::unique_ptr<TRemotable> ReadBody(xmlDoc* doc, xmlNode* body, const ClassInfo& resultClass) {
  xmlNode* first = dom::FirstChildElement(body);
  // Tested before the elements are counted, so a Fault raises even when other elements follow it.
  // RaiseSoapFault does not return.
  if (first && dom::LocalName(first) == soap_envelope::kFault) RaiseSoapFault(doc, first);
  if (!first || dom::NextSiblingElement(first)) return nullptr;
  if (IsMarkedNil(first, {soap_names::kNil})) return nullptr;
  std::unique_ptr<TRemotable> object = resultClass.create();
  Fill(doc, first, resultClass, *object);
  return object;
}

}  // namespace

std::unique_ptr<TRemotable> ReadAnswer(const ClassInfo& resultClass, std::string_view body) {
  base::xml::DocPtr doc = xml::ParseDocument(body, {.keepBlankText = false, .textIsUtf8 = false});
  xmlNode* envelope = xmlDocGetRootElement(doc.get());
  if (!envelope) throw ESOAPDomConvertError(proxy_messages::kNoDocumentElement);
  // Must run before the test for an empty envelope: one that holds only spaces may still have a
  // text child until this call removes it.
  DropBlankText(envelope);
  if (!IsEnvelope(envelope)) {
    throw ESOAPDomConvertError(
        FormatMessage(proxy_messages::kDocumentElementExpected,
                      {std::string(soap_envelope::kSoap11Namespace), std::string(soap_envelope::kEnvelope),
                       std::string(dom::NamespaceOf(envelope)), std::string(dom::LocalName(envelope))}));
  }
  if (!envelope->children) throw ESOAPDomConvertError(proxy_messages::kEmptyEnvelope);

  // Flags are needed because a null result does not tell a Body that gave nothing from one that
  // was not met yet.
  bool headerSeen = false;
  bool bodySeen = false;
  std::unique_ptr<TRemotable> result;
  for (xmlNode* child = dom::FirstChildElement(envelope); child; child = dom::NextSiblingElement(child)) {
    std::string_view name = dom::LocalName(child);
    if (name == soap_envelope::kHeader) {
      if (headerSeen) throw ESOAPDomConvertError(proxy_messages::kSecondHeaderOrBody);
      headerSeen = true;
      CheckHeaderEntries(child);
    } else if (name == soap_envelope::kBody) {
      if (bodySeen) throw ESOAPDomConvertError(proxy_messages::kSecondHeaderOrBody);
      bodySeen = true;
      // The loop goes on after the Body, so a later Header is still checked, and a second Body
      // raises and discards this result.
      result = ReadBody(doc.get(), child, resultClass);
    }
  }
  return result;
}

}  // namespace gate
