#pragma once
// The generic SOAP client: builds one request envelope from its settings and a list of text
// parameters, posts it through an HTTPS client it does not own, and takes the reply in as raw
// bytes and as an XML tree.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gateway/soap/el_xml_dom.h"

namespace gate {

class TElHTTPSClient;

enum class TElSOAPVersion { SOAP_v1_1, SOAP_v1_2 };

// How far a reply is interpreted: srtNone and srtStream keep the raw bytes only, srtXMLDocument
// also parses them, srtSOAPMessage also records the fault string of a 5xx SOAP Fault.
enum class TElSOAPResponseType { srtNone, srtStream, srtXMLDocument, srtSOAPMessage };

struct TElSOAPStringParameter {
  std::string name;  // qualified, "ns:RefId"
  std::string namespaceURI;
  std::string value;
};

class TElXMLSOAPClient {
 public:
  TElXMLSOAPClient();
  // Leaves the HTTPS client without an output stream.
  ~TElXMLSOAPClient();
  TElXMLSOAPClient(const TElXMLSOAPClient&) = delete;
  TElXMLSOAPClient& operator=(const TElXMLSOAPClient&) = delete;

  // Names the request encoder (letter case aside) and, as written, the Content-Type charset.
  // Only UTF-8 exists; any other name fails when the request is serialised.
  const std::string& Encoding() const { return encoding_; }
  void SetEncoding(std::string encoding) { encoding_ = std::move(encoding); }

  TElHTTPSClient* HTTPClient() const { return httpClient_; }
  void SetHTTPClient(TElHTTPSClient* client);

  const std::string& URL() const { return url_; }
  void SetURL(std::string url) { url_ = std::move(url); }

  // Assigning, even an empty text, makes the header go out.
  const std::string& SOAPAction() const { return soapAction_; }
  bool SOAPActionAssigned() const { return soapActionAssigned_; }
  void SetSOAPAction(std::string action);

  // Only SOAP 1.1 messages are built; GenerateMessage refuses 1.2.
  TElSOAPVersion SOAPVersion() const { return soapVersion_; }
  void SetSOAPVersion(TElSOAPVersion version) { soapVersion_ = version; }

  // Blank-separated prefixes bound to the envelope namespace; the first names the envelope's own.
  // "#default" binds the default namespace; empty stands for "SOAP-ENV".
  const std::string& SOAPPrefix() const { return soapPrefix_; }
  void SetSOAPPrefix(std::string prefix) { soapPrefix_ = std::move(prefix); }

  const std::string& OperationName() const { return operationName_; }
  void SetOperationName(std::string name) { operationName_ = std::move(name); }

  // Also the namespace of each parameter added while it is set.
  const std::string& OperationNamespaceURI() const { return operationNamespaceURI_; }
  void SetOperationNamespaceURI(std::string uri) { operationNamespaceURI_ = std::move(uri); }

  TElSOAPResponseType ExpectedResponseType() const { return expectedResponseType_; }
  void SetExpectedResponseType(TElSOAPResponseType type) { expectedResponseType_ = type; }

  // Appends a parameter in the current operation namespace; CR LF and then CR become LF. An empty
  // name raises EElXMLSOAPError "Invalid parameter name", a value XML cannot carry
  // EInvalidRequestText naming the parameter's local name (CheckRequestText); either leaves the
  // list as it was.
  void AddStringParameter(std::string_view name, std::string_view value);
  const std::vector<TElSOAPStringParameter>& Parameters() const { return parameters_; }

  // Builds the request tree afresh from the settings and the parameters.
  void GenerateMessage();
  const TElXMLDOMDocument* RequestXMLDocument() const { return request_.get(); }
  // The request bytes as SendMessage posts them; builds the tree first when there is none.
  std::string SerializeMessage();

  // Posts the request and takes the reply in; every failure is raised.
  void SendMessage();

  // The status of the final answer; 0 until one arrived.
  int HTTPStatusCode() const { return httpStatusCode_; }
  // The reply as a tree, owned by this client; null when it was not parsed.
  const TElXMLDOMDocument* ResponseXMLDocument() const { return response_.get(); }
  // The fault string of the first fault recorded (srtSOAPMessage only); empty otherwise.
  const std::string& FaultString() const { return faultString_; }
  // The raw reply body; null before a reply or after a failed post.
  const std::string* ResponseStream() const { return replyBuffer_.get(); }

 private:
  void DiscardReply();
  void DetachReplyBuffer();
  void PrepareRequestParameters();
  void TakeInReply();
  void RecordFault();

  std::string encoding_;
  TElHTTPSClient* httpClient_ = nullptr;
  std::string url_;
  std::string soapAction_;
  bool soapActionAssigned_ = false;
  TElSOAPVersion soapVersion_ = TElSOAPVersion::SOAP_v1_1;
  std::string soapPrefix_;
  std::string operationName_;
  std::string operationNamespaceURI_;
  TElSOAPResponseType expectedResponseType_ = TElSOAPResponseType::srtSOAPMessage;
  std::vector<TElSOAPStringParameter> parameters_;

  std::unique_ptr<TElXMLDOMDocument> request_;
  int httpStatusCode_ = 0;
  std::unique_ptr<std::string> replyBuffer_;
  std::unique_ptr<TElXMLDOMDocument> response_;
  std::string faultString_;
};

}  // namespace gate
