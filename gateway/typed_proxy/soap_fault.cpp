/*
 * Turns a Fault element into an ERemotableException and always leaves by an exception. One pass
 * over the children notes the four known parts, then their text or markup is copied into strings,
 * so the exception does not depend on the document, which is freed as the stack unwinds.
 */
#include "gateway/typed_proxy/soap_fault.h"

#include <string>

#include "foundation/ascii.h"
#include "gateway/base/errors.h"
#include "gateway/base/soap_envelope.h"
#include "gateway/typed_proxy/dom_nodes.h"
#include "gateway/typed_proxy/soap_names.h"

namespace gate {

void RaiseSoapFault(xmlDoc* doc, xmlNode* fault) {
  xmlNode* faultCode = nullptr;
  xmlNode* faultString = nullptr;
  xmlNode* faultActor = nullptr;
  xmlNode* detail = nullptr;
  // Names in any letter case; of repeated ones the last counts.
  for (xmlNode* child = dom::FirstChildElement(fault); child; child = dom::NextSiblingElement(child)) {
    // Local names only, so prefixed and unprefixed parts are treated alike; unknown children are
    // skipped.
    std::string_view name = dom::LocalName(child);
    if (base::ascii::EqualsIgnoreCase(name, soap_names::kFaultCode)) {
      faultCode = child;
    } else if (base::ascii::EqualsIgnoreCase(name, soap_envelope::kFaultString)) {
      faultString = child;
    } else if (base::ascii::EqualsIgnoreCase(name, soap_names::kFaultActor)) {
      faultActor = child;
    } else if (base::ascii::EqualsIgnoreCase(name, soap_names::kDetail)) {
      detail = child;
    }
  }

  // A faultstring with child elements raises EXMLDocError here, in place of the fault itself.
  std::string message = faultString ? dom::SingleTextNode(faultString) : std::string();
  std::string detailMarkup = detail ? dom::Markup(doc, detail) : std::string();
  // The message falls back from the faultstring to the detail's markup, then to that of the whole
  // Fault. A faultstring of spaces counts as empty, because ReadAnswer has already dropped its
  // blank text.
  if (message.empty()) message = detail ? detailMarkup : dom::Markup(doc, fault);
  throw ERemotableException(message, faultCode ? dom::CharacterDataOrMarkup(doc, faultCode) : std::string(),
                            faultActor ? dom::CharacterDataOrMarkup(doc, faultActor) : std::string(),
                            detailMarkup);
}

}  // namespace gate
