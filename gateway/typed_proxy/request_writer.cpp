/*
 * Writes the request as text appended to one string, without building a tree. The class
 * description supplies the element names, the namespace and the property order; the object
 * supplies the values. Names are written without escaping, so the descriptions must hold valid XML
 * names, while values and namespaces pass through the escape tables.
 */
#include "gateway/typed_proxy/request_writer.h"

#include <string_view>

#include "foundation/xml/xml_escape.h"
#include "gateway/base/request_text.h"
#include "gateway/base/soap_envelope.h"
#include "gateway/typed_proxy/soap_names.h"

namespace gate {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"?>";
// Room for the envelope's own markup, so that small requests never grow their buffer.
constexpr std::size_t kEnvelopeMarkupReserve = 512;

// Control characters never reach the text (CheckRequestText refuses them) and are not touched.
constexpr base::xml::EscapeTable kTextEscaping{base::xml::XmlEscapeRules{.entityCharacters = "&<>"}};
// Namespace values are written between double quotes, so a quote inside one has to be escaped as
// well.
constexpr base::xml::EscapeTable kAttributeEscaping{base::xml::XmlEscapeRules{.entityCharacters = "&<>\""}};

// An empty prefix declares the default namespace: the prefix xsd gives the attribute name
// xmlns:xsd, and an empty one gives plain xmlns.
void AppendNamespaceDeclaration(std::string& out, std::string_view prefix, std::string_view ns) {
  out += " xmlns";
  if (!prefix.empty()) {
    out += ':';
    out += prefix;
  }
  out += "=\"";
  base::xml::AppendEscaped(out, ns, kAttributeEscaping);
  out += '"';
}

}  // namespace

std::string WriteRequest(const ClassInfo& requestClass, const TRemotable& request) {
  const std::string_view env = soap_envelope::kPrefix;
  std::string out;
  out.reserve(kEnvelopeMarkupReserve);
  out += kDeclaration;

  out += '<';
  out += env;
  out += ':';
  out += soap_envelope::kEnvelope;
  AppendNamespaceDeclaration(out, env, soap_envelope::kSoap11Namespace);
  AppendNamespaceDeclaration(out, "xsd", soap_names::kXmlSchema);
  AppendNamespaceDeclaration(out, "xsi", soap_names::kXmlSchemaInstance);
  out += "><";
  out += env;
  out += ':';
  out += soap_envelope::kBody;
  out += '>';

  out += '<';
  out += requestClass.elementName;
  // The default declaration also covers the property elements below, which are written without a
  // prefix and so fall into the same namespace.
  AppendNamespaceDeclaration(out, {}, requestClass.ns);
  out += '>';
  for (const PropertyInfo& property : requestClass.properties) {
    // A required property is written even when it is not present, and an optional one only when it
    // is. An optional property that is present with an empty value still gets its empty element.
    if (!property.required && !property.isPresent(request)) continue;
    const std::string value = property.getWire(request);
    // Only text properties are checked, and the check sees the raw value, before escaping.
    if (property.kind == PropertyKind::Text) CheckRequestText(value, property.name);
    out += '<';
    out += property.name;
    if (value.empty()) {
      out += "/>";
      continue;
    }
    out += '>';
    base::xml::AppendEscaped(out, value, kTextEscaping);
    out += "</";
    out += property.name;
    out += '>';
  }
  // End tags mirror the start tags in reverse order: request element, Body, Envelope.
  out += "</";
  out += requestClass.elementName;
  out += '>';

  out += "</";
  out += env;
  out += ':';
  out += soap_envelope::kBody;
  out += "></";
  out += env;
  out += ':';
  out += soap_envelope::kEnvelope;
  out += '>';
  return out;
}

}  // namespace gate
