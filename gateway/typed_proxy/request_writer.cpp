#include "gateway/typed_proxy/request_writer.h"

#include <string_view>

#include "gateway/base/request_text.h"
#include "gateway/typed_proxy/soap_names.h"

namespace gate {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"?>";
// Room for the envelope's own markup, so that small requests never grow their buffer.
constexpr std::size_t kEnvelopeMarkupReserve = 512;

void AppendEscaped(std::string& out, std::string_view text, bool inAttribute) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        entity = inAttribute ? "&quot;" : std::string_view();
        break;
      default:
        break;
    }
    if (entity.empty()) continue;
    out.append(text, plain, i - plain);
    out += entity;
    plain = i + 1;
  }
  out.append(text, plain, text.size() - plain);
}

void AppendNamespaceDeclaration(std::string& out, std::string_view prefix, std::string_view ns) {
  out += " xmlns";
  if (!prefix.empty()) {
    out += ':';
    out += prefix;
  }
  out += "=\"";
  AppendEscaped(out, ns, true);
  out += '"';
}

}  // namespace

std::string WriteRequest(const ClassInfo& requestClass, const TRemotable& request) {
  const std::string_view env = soap_names::kEnvelopePrefix;
  std::string out;
  out.reserve(kEnvelopeMarkupReserve);
  out += kDeclaration;

  out += '<';
  out += env;
  out += ':';
  out += soap_names::kEnvelope;
  AppendNamespaceDeclaration(out, env, soap_names::kSoap11Envelope);
  AppendNamespaceDeclaration(out, "xsd", soap_names::kXmlSchema);
  AppendNamespaceDeclaration(out, "xsi", soap_names::kXmlSchemaInstance);
  out += "><";
  out += env;
  out += ':';
  out += soap_names::kBody;
  out += '>';

  out += '<';
  out += requestClass.elementName;
  AppendNamespaceDeclaration(out, {}, requestClass.ns);
  out += '>';
  for (const PropertyInfo& property : requestClass.properties) {
    if (!property.required && !property.isPresent(request)) continue;
    const std::string value = property.getWire(request);
    if (property.kind == PropertyKind::Text) CheckRequestText(value, property.name);
    out += '<';
    out += property.name;
    if (value.empty()) {
      out += "/>";
      continue;
    }
    out += '>';
    AppendEscaped(out, value, false);
    out += "</";
    out += property.name;
    out += '>';
  }
  out += "</";
  out += requestClass.elementName;
  out += '>';

  out += "</";
  out += env;
  out += ':';
  out += soap_names::kBody;
  out += "></";
  out += env;
  out += ':';
  out += soap_names::kEnvelope;
  out += '>';
  return out;
}

}  // namespace gate
