// The generic road's reply: body bytes to the XML tree, then the look-ups the Soap command makes
// (Envelope, Body, the response element, its children) and the text of what they find.

#include <memory>
#include <string>
#include <string_view>

#include "app/core/command_texts.h"
#include "foundation/exception.h"
#include "fuzz/fuzz_support.h"
#include "gateway/soap/el_xml_dom_lookup.h"
#include "gateway/soap/el_xml_reader.h"

namespace {

void ReadLikeTheSoapCommand(const gate::TElXMLDOMDocument& reply) {
  const gate::TElXMLDOMNode* body = gate::FindNode(reply.DocumentElement(), app::soap::kBody);
  const gate::TElXMLDOMNode* response = gate::FindNode(body, app::soap::kResponse);
  for (std::string_view name : {app::soap::kStatus, app::soap::kStatusOpis, app::soap::kUpo}) {
    volatile std::size_t length = gate::NodeText(gate::FindNode(response, name)).size();
    static_cast<void>(length);
  }
  // Every node the look-ups could land on, whatever its kind.
  const gate::TElXMLDOMNode* parents[] = {&reply, reply.DocumentElement(), body, response};
  for (const gate::TElXMLDOMNode* parent : parents) {
    if (!parent) continue;
    for (const auto& child : parent->ChildNodes()) {
      if (!gate::FindNode(parent, child->NodeName())) {
        fuzz::BrokenPromise("FindNode finds a direct child by its own node name");
      }
      volatile std::size_t length = gate::NodeText(child.get()).size();
      static_cast<void>(length);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    std::unique_ptr<gate::TElXMLDOMDocument> reply = gate::ReadXMLDocument(fuzz::AsText(data, size));
    if (!reply) fuzz::BrokenPromise("a reply that parses gives a tree");
    ReadLikeTheSoapCommand(*reply);
  } catch (const base::Exception&) {
    // Refused: the expected outcome for a reply that is not well-formed.
  }
  return 0;
}
