#include "app/core/soap_command.h"

#include <string>
#include <utility>

#include "app/core/command_texts.h"
#include "app/core/upo_form.h"
#include "gateway/base/gateway_hosts.h"
#include "gateway/base/text_format.h"
#include "gateway/soap/el_xml_dom_lookup.h"
#include "gateway/soap/el_xml_soap_client.h"

namespace app {

void RequestUpoSoap(UpoForm& form) {
  FormControls& controls = form.Controls();
  form.SetUpoState(false);

  std::string upo;
  {
    gate::TElXMLSOAPClient client;
    client.SetEncoding(std::string(soap::kEncoding));
    client.SetHTTPClient(&form.ElHTTPSClient1());
    client.SetURL(form.GetGateURL());
    client.SetSOAPAction(std::string(soap::kSoapAction));
    client.SetSOAPVersion(gate::TElSOAPVersion::SOAP_v1_1);
    client.SetSOAPPrefix(std::string(soap::kEnvelopePrefix));
    client.SetOperationName(std::string(soap::kOperationName));
    // The production host's namespace, also when the test gateway is asked.
    client.SetOperationNamespaceURI(gate::ContractNamespace());
    client.AddStringParameter(soap::kRefIdParameter, controls.IdxText());
    client.AddStringParameter(soap::kLanguageParameter, controls.LanguageText());
    client.SetExpectedResponseType(gate::TElSOAPResponseType::srtXMLDocument);
    client.GenerateMessage();
    client.SendMessage();

    if (client.HTTPStatusCode() != soap::kHttpOk) {
      controls.SetMemoText(
          gate::FormatMessage(soap::kHttpStatusLine, {std::to_string(client.HTTPStatusCode())}));
      controls.AppendMemoLine(client.FaultString());
      return;
    }
    const gate::TElXMLDOMDocument* reply = client.ResponseXMLDocument();
    const gate::TElXMLDOMNode* body = gate::FindNode(reply ? reply->DocumentElement() : nullptr, soap::kBody);
    const gate::TElXMLDOMNode* response = gate::FindNode(body, soap::kResponse);
    if (!response) return;  // another shape than the gateway's: nothing to show
    controls.SetStatusText(gate::NodeText(gate::FindNode(response, soap::kStatus)));
    controls.SetStatusOpisText(gate::NodeText(gate::FindNode(response, soap::kStatusOpis)));
    upo = gate::NodeText(gate::FindNode(response, soap::kUpo));
  }  // the reply, as received and as a tree, is gone before the UPO's own tree is built

  // An `ns:upo` without text of its own (empty, or child elements alone) is no UPO: it is handled
  // as a missing one rather than shown as a bare declaration.
  if (!upo.empty()) {
    LoadUpo(form.XMLDocument1(), std::move(upo));
    form.SetUpoState(true);
  } else {
    controls.SetMemoText(controls.StatusOpisText());
  }
}

}  // namespace app
