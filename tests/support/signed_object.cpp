/*
 * Parses the document with libxml2, selects the signed object by XPath and has libxml2 write the
 * selected nodes in canonical form. A step that fails yields a short text in parentheses instead
 * of an exception, so a comparison shows which step it was.
 */
#include "tests/support/signed_object.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "foundation/owned.h"
#include "foundation/xml/xml_ptr.h"

namespace testgw {
namespace {

constexpr const char* kSignatureNamespace = "http://www.w3.org/2000/09/xmldsig#";
// The signed object with everything below it, namespace nodes included, as XML Signature selects it.
constexpr const char* kSignedObject = "(//. | //@* | //namespace::*)[ancestor-or-self::ds:Object]";

}  // namespace

std::string CanonicalSignedObject(const std::string& xml) {
  base::xml::DocPtr doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
  if (!doc) return "(not XML)";
  const base::Owned<xmlXPathContext, xmlXPathFreeContext> context(xmlXPathNewContext(doc.get()));
  // The expression uses the ds prefix, so it must be registered before the evaluation. The match
  // is by namespace, whatever prefix the document itself uses.
  xmlXPathRegisterNs(context.get(), base::xml::XmlChars("ds"), base::xml::XmlChars(kSignatureNamespace));
  const base::Owned<xmlXPathObject, xmlXPathFreeObject> nodes(
      xmlXPathEvalExpression(base::xml::XmlChars(kSignedObject), context.get()));
  if (!nodes || nodes->nodesetval == nullptr || nodes->nodesetval->nodeNr == 0) return "(no ds:Object)";
  xmlChar* raw = nullptr;
  int size = xmlC14NDocDumpMemory(doc.get(), nodes->nodesetval, XML_C14N_1_0, nullptr, 0, &raw);
  // Takes ownership before the size check, so the buffer is freed on the failure path too.
  base::xml::XmlCharPtr canonical(raw);
  if (size < 0) return "(no canonical form)";
  return std::string(base::xml::Chars(canonical.get()), static_cast<std::size_t>(size));
}

}  // namespace testgw
