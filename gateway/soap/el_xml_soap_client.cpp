/*
 * Builds a SOAP 1.1 request tree from the stored settings, posts it and interprets the answer.
 * SendMessage drives the sequence: build the tree if there is none, drop the last reply,
 * serialise, lend a reply buffer to the HTTPS client, set the headers, post, then check the status
 * and parse. The request tree is kept between calls, so a changed operation, prefix or parameter
 * list reaches an existing request only through another GenerateMessage call. The HTTPS client
 * holds a plain pointer to the reply buffer, which has to be withdrawn before the buffer is freed.
 */
#include "gateway/soap/el_xml_soap_client.h"

#include "foundation/ascii.h"
#include "gateway/base/errors.h"
#include "gateway/base/http_status.h"
#include "gateway/base/request_text.h"
#include "gateway/base/soap_envelope.h"
#include "gateway/base/text_format.h"
#include "gateway/soap/el_xml_dom_lookup.h"
#include "gateway/soap/el_xml_reader.h"
#include "gateway/soap/el_xml_writer.h"
#include "gateway/soap/soap_constants.h"
#include "gateway/soap/soap_messages.h"
#include "gateway/soap_https/el_https_client.h"

namespace gate {
namespace {

namespace env = soap_envelope;
namespace sc = soap_constants;

// Splits on blanks and tabs and drops empty pieces, so " a  b" gives "a" and "b". The result has
// at least one word, which lets GenerateMessage call front() without a check.
std::vector<std::string> PrefixWords(std::string_view setting) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < setting.size()) {
    std::size_t end = setting.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = setting.size();
    if (end > start) words.emplace_back(setting.substr(start, end - start));
    start = end + 1;
  }
  if (words.empty()) words.emplace_back(env::kPrefix);
  return words;
}

std::string Qualified(const std::string& prefix, std::string_view localName) {
  return prefix.empty() ? std::string(localName) : prefix + ":" + std::string(localName);
}

const TElXMLEncoder& SelectEncoder(const std::string& name) {
  if (name.empty() || base::ascii::EqualsIgnoreCase(name, kUTF8Encoder.declarationName)) return kUTF8Encoder;
  throw EElXMLSOAPError(FormatMessage(soap_messages::kUnsupportedEncoding, {name}));
}

// Replaces the first line whose name (the text before its first colon) matches, else appends.
void SetCustomHeader(std::vector<std::string>& lines, std::string_view name, std::string_view value) {
  std::string line = std::string(name) + ": " + std::string(value);
  for (auto& existing : lines) {
    // In a line without a colon, find returns npos and the whole line counts as the name.
    std::string_view existingName = std::string_view(existing).substr(0, existing.find(':'));
    if (base::ascii::EqualsIgnoreCase(existingName, name)) {
      existing = std::move(line);
      return;
    }
  }
  lines.push_back(std::move(line));
}

// Replies with any other status are refused.
bool IsAcceptedStatus(int status) {
  // Server errors pass because SOAP 1.1 over HTTP delivers a fault with status 500, and
  // RecordFault needs that body.
  return http_status::IsSuccess(status) || http_status::IsServerError(status);
}

// Matches by namespace and local name, so the prefix the server chose does not matter. A null
// parent gives null, which lets RecordFault chain look-ups and test only the last.
const TElXMLDOMElement* ChildElement(const TElXMLDOMNode* parent, std::string_view namespaceURI,
                                     std::string_view localName) {
  if (!parent) return nullptr;
  for (const auto& child : parent->ChildNodes()) {
    const TElXMLDOMElement* element = child->AsElement();
    if (element && element->NamespaceURI() == namespaceURI && element->LocalName() == localName) {
      return element;
    }
  }
  return nullptr;
}

}  // namespace

TElXMLSOAPClient::TElXMLSOAPClient() : encoding_(sc::kDefaultEncoding) {}

TElXMLSOAPClient::~TElXMLSOAPClient() {
  // The HTTPS client must still exist at this point, unless SetHTTPClient(nullptr) was called
  // while it did.
  if (httpClient_) httpClient_->SetOutputStream(nullptr);
}

void TElXMLSOAPClient::SetHTTPClient(TElHTTPSClient* client) {
  // The old client gives up the buffer before its pointer is overwritten; setting the same client
  // again leaves its stream in place.
  if (client != httpClient_) DetachReplyBuffer();
  httpClient_ = client;
}

void TElXMLSOAPClient::SetSOAPAction(std::string action) {
  soapAction_ = std::move(action);
  // Tells an action assigned as empty text from one never assigned; PrepareRequestParameters sends
  // the header for the first only.
  soapActionAssigned_ = true;
}

void TElXMLSOAPClient::AddStringParameter(std::string_view name, std::string_view value) {
  if (name.empty()) throw EElXMLSOAPError(soap_messages::kInvalidParameterName);
  // Checked as given, so the position is the one the caller sees in its own text.
  CheckRequestText(value, TElXMLQualifiedName::Split(name).localName);
  // The namespace is copied now, so a later SetOperationNamespaceURI affects only parameters added
  // after it.
  parameters_.push_back({std::string(name), operationNamespaceURI_, gate::LfLineBreaks(value)});
}

void TElXMLSOAPClient::GenerateMessage() {
  if (soapVersion_ != TElSOAPVersion::SOAP_v1_1) {
    throw EElXMLSOAPError(soap_messages::kUnsupportedSOAPVersion);
  }
  const std::string envelopeNamespace(env::kSoap11Namespace);
  // With the setting "s #default" the words are "s" and "#default": the elements are named
  // s:Envelope and s:Body, and the envelope declares both xmlns:s and xmlns. With "#default"
  // first, the prefix is empty and the names stand alone.
  std::vector<std::string> words = PrefixWords(soapPrefix_);
  const std::string prefix = words.front() == sc::kDefaultNamespaceWord ? std::string() : words.front();

  auto document = std::make_unique<TElXMLDOMDocument>();
  auto* envelope = document->AppendChild(
      std::make_unique<TElXMLDOMElement>(envelopeNamespace, Qualified(prefix, env::kEnvelope)));
  for (const auto& word : words) {
    std::string declaration = word == sc::kDefaultNamespaceWord ? "xmlns" : "xmlns:" + word;
    envelope->SetAttributeNS(std::string(sc::kXmlnsNamespace), declaration, envelopeNamespace);
  }
  auto* body = envelope->AppendChild(
      std::make_unique<TElXMLDOMElement>(envelopeNamespace, Qualified(prefix, env::kBody)));
  body->SetAttributeNS(envelopeNamespace, Qualified(prefix, sc::kEncodingStyleLocalName),
                       std::string(sc::kSOAP11EncodingNamespace));
  auto* operation =
      body->AppendChild(std::make_unique<TElXMLDOMElement>(operationNamespaceURI_, operationName_));
  for (const auto& parameter : parameters_) {
    auto* element =
        operation->AppendChild(std::make_unique<TElXMLDOMElement>(parameter.namespaceURI, parameter.name));
    // An empty value gets no text child, so the writer closes the parameter as an empty element.
    if (!parameter.value.empty()) element->AppendChild(TElXMLDOMNode::MakeText(parameter.value));
  }
  // The member changes only here, so an exception during the build leaves the earlier tree in
  // place.
  request_ = std::move(document);
}

std::string TElXMLSOAPClient::SerializeMessage() {
  if (!request_) GenerateMessage();
  return WriteXMLDocument(*request_, SelectEncoder(encoding_));
}

void TElXMLSOAPClient::SendMessage() {
  if (!request_) GenerateMessage();
  DiscardReply();
  // Tested after DiscardReply, so a call that fails here leaves no earlier reply to be mistaken
  // for a new one.
  if (!httpClient_) throw EElXMLSOAPError(soap_messages::kHTTPClientMissing);
  // Serialising before the buffer is attached means that an unsupported encoding fails with no
  // stream set.
  const std::string request = SerializeMessage();
  replyBuffer_ = std::make_unique<std::string>();
  httpClient_->SetOutputStream(replyBuffer_.get());
  PrepareRequestParameters();
  try {
    httpStatusCode_ = httpClient_->Post(url_, request);
  } catch (...) {
    // Detach first, then free. The status is still 0, since Post threw before the assignment.
    DetachReplyBuffer();
    replyBuffer_.reset();
    throw;
  }
  // If this throws, the status and the raw bytes stay readable; only a failed post drops the
  // buffer.
  TakeInReply();
}

void TElXMLSOAPClient::DiscardReply() {
  faultString_.clear();
  response_.reset();
  if (httpClient_) httpClient_->SetOutputStream(nullptr);
  replyBuffer_.reset();
  httpStatusCode_ = 0;
}

// The HTTPS client must never be left writing into a buffer this client has released.
void TElXMLSOAPClient::DetachReplyBuffer() {
  // The address comparison leaves alone a stream that someone else has set on the client since.
  if (httpClient_ && replyBuffer_ && httpClient_->OutputStream() == replyBuffer_.get()) {
    httpClient_->SetOutputStream(nullptr);
  }
}

void TElXMLSOAPClient::PrepareRequestParameters() {
  auto& parameters = httpClient_->RequestParameters();
  std::string contentType(sc::kSOAP11ContentType);
  if (!encoding_.empty()) contentType += std::string(sc::kCharsetParameter) + encoding_;
  parameters.ContentType = std::move(contentType);
  if (soapActionAssigned_ || !soapAction_.empty()) {
    // The header list belongs to the HTTPS client and is edited in place; replacing by name keeps
    // repeated sends from piling up SOAPAction lines.
    SetCustomHeader(parameters.CustomHeaders, sc::kSOAPActionHeader, soapAction_);
  }
}

void TElXMLSOAPClient::TakeInReply() {
  if (!IsAcceptedStatus(httpStatusCode_)) {
    throw EElXMLSOAPError(
        FormatMessage(soap_messages::kUnexpectedStatusCode, {std::to_string(httpStatusCode_)}));
  }
  if (expectedResponseType_ == TElSOAPResponseType::srtNone ||
      expectedResponseType_ == TElSOAPResponseType::srtStream) {
    return;
  }
  // A 5xx body is parsed before it is known to be a fault, so one that is not well-formed raises
  // EXMLDOMSyntax.
  response_ = ReadXMLDocument(*replyBuffer_);
  if (expectedResponseType_ == TElSOAPResponseType::srtSOAPMessage &&
      httpStatusCode_ >= http_status::kFirstServerError) {
    RecordFault();
  }
}

// Only what FaultString needs: Envelope/Body/Fault/faultstring, matched by namespace.
void TElXMLSOAPClient::RecordFault() {
  const TElXMLDOMElement* envelope = response_->DocumentElement();
  if (!envelope || envelope->NamespaceURI() != env::kSoap11Namespace ||
      envelope->LocalName() != env::kEnvelope) {
    return;
  }
  const auto* body = ChildElement(envelope, env::kSoap11Namespace, env::kBody);
  const auto* fault = ChildElement(body, env::kSoap11Namespace, env::kFault);
  if (!fault) return;
  // SOAP 1.1 leaves faultstring without a namespace, hence the empty URI. When it is missing,
  // NodeText receives null and the fault string stays empty.
  faultString_ = NodeText(ChildElement(fault, "", env::kFaultString));
}

}  // namespace gate
