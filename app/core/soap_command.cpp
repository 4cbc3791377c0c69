#include "app/core/soap_command.h"

#include <string>
#include <utility>

#include "app/core/command_texts.h"
#include "app/core/upo_form.h"
#include "gateway/base/gateway_hosts.h"
#include "gateway/base/text_format.h"
#include "gateway/soap/el_xml_dom_lookup.h"
#include "gateway/soap/el_xml_soap_client.h"
#include "gateway/soap_https/https_retry_advice.h"

namespace app {
namespace {

void Ask(UpoForm& form, const UpoRequest& request, RequestOutcome& outcome) {
  std::string upo;
  {
    gate::TElXMLSOAPClient client;
    client.SetEncoding(std::string(soap::kEncoding));
    client.SetHTTPClient(&form.ElHTTPSClient1());
    client.SetURL(form.GetGateURL(request.gateway));
    client.SetSOAPAction(std::string(soap::kSoapAction));
    client.SetSOAPVersion(gate::TElSOAPVersion::SOAP_v1_1);
    client.SetSOAPPrefix(std::string(soap::kEnvelopePrefix));
    client.SetOperationName(std::string(soap::kOperationName));
    // The production host's namespace, also when the test gateway is asked.
    client.SetOperationNamespaceURI(gate::ContractNamespace());
    client.AddStringParameter(soap::kRefIdParameter, request.refId);
    client.AddStringParameter(soap::kLanguageParameter, request.languageText);
    client.SetExpectedResponseType(gate::TElSOAPResponseType::srtXMLDocument);
    client.GenerateMessage();
    client.SendMessage();

    if (client.HTTPStatusCode() != soap::kHttpOk) {
      outcome.log.push_back(
          gate::FormatMessage(soap::kHttpStatusLine, {std::to_string(client.HTTPStatusCode())}));
      outcome.log.push_back(client.FaultString());
      return;
    }
    const gate::TElXMLDOMDocument* reply = client.ResponseXMLDocument();
    const gate::TElXMLDOMNode* body = gate::FindNode(reply ? reply->DocumentElement() : nullptr, soap::kBody);
    const gate::TElXMLDOMNode* response = gate::FindNode(body, soap::kResponse);
    if (!response) return;  // another shape than the gateway's: nothing to show
    outcome.answered = true;
    outcome.status = gate::NodeText(gate::FindNode(response, soap::kStatus));
    outcome.statusOpis = gate::NodeText(gate::FindNode(response, soap::kStatusOpis));
    upo = gate::NodeText(gate::FindNode(response, soap::kUpo));
  }  // the reply, as received and as a tree, is gone before the UPO's own tree is built

  // An `ns:upo` without text of its own (empty, or child elements alone) is no UPO: it is handled
  // as a missing one rather than shown as a bare declaration.
  if (!upo.empty()) {
    LoadUpo(form.XMLDocument1(), std::move(upo));
    outcome.upo = &form.XMLDocument1();
  } else if (!outcome.statusOpis.empty()) {
    // The description alone takes the memo's place; an empty one leaves the memo empty.
    outcome.log.push_back(outcome.statusOpis);
  }
}

}  // namespace

RequestOutcome RequestUpoSoap(UpoForm& form, const UpoRequest& request) {
  RequestOutcome outcome;
  outcome.logReplacesMemo = true;
  // The road judges an ask by the answer its HTTPS client saw; none is this ask's yet.
  form.ElHTTPSClient1().ForgetLastAnswer();
  std::exception_ptr failure;
  try {
    Ask(form, request, outcome);
  } catch (...) {
    failure = std::current_exception();
    outcome.failure = RaisedFailure(failure, outcome.log.size());
  }
  SetRetryAdvice(outcome, gate::GenericRoadRetryAdvice(failure, form.ElHTTPSClient1().LastAnswer(),
                                                       gate::WallClock::now()));
  return outcome;
}

}  // namespace app
