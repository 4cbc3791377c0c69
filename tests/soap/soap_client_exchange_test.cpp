// The generic SOAP client over the real HTTPS client against the local TLS test gateway.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gateway/base/errors.h"
#include "gateway/soap/el_xml_dom_lookup.h"
#include "gateway/soap/el_xml_soap_client.h"
#include "gateway/soap_https/el_https_client.h"
#include "gateway/soap_https/el_win_cert_storage.h"
#include "gateway/soap_https/server_certificate_check.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/parsed_request.h"
#include "tests/support/test_gateway.h"

namespace {

using gate::EElXMLSOAPError;
using gate::FindNode;
using gate::NodeText;
using gate::TElSOAPResponseType;
using gate::TElXMLSOAPClient;
using ::testing::Contains;
using ::testing::Pair;

constexpr std::chrono::milliseconds kShortSocketTimeout{2000};
const std::string kContractNs = "https://bramka.e-deklaracje.mf.gov.pl/xsd";

// The reason text is a bare "X" because these tests compare the status code and not the wording
// beside it.
std::string Answer(int status, const std::string& body) {
  return testgw::HttpAnswer(status, "X", {"Content-Type: text/xml; charset=utf-8", "Connection: close"},
                            body);
}

// Holds one gateway, one certificate store and one HTTPS client per test, while CommandClient
// makes the SOAP clients that borrow https_. Googletest builds a fresh fixture for each test, so
// headers left in https_ and queued reactions do not carry over to the next.
class SoapClientExchange : public ::testing::Test {
 protected:
  SoapClientExchange()
      : storage_(testgw::TestPki::Get().rootCaFile), https_(gate::HTTPSClientLimits{kShortSocketTimeout}) {
    https_.SetCertStorage(&storage_);
    // The handler gives its verdict through the validate reference; the outcome rests on
    // IsServerCertificateAcceptable, which gets the sending client as well as the certificate.
    https_.SetOnCertificateValidate([](gate::TElHTTPSClient& sender, X509* certificate, bool& validate) {
      validate = gate::IsServerCertificateAcceptable(sender, certificate);
    });
  }

  // Set up as the "requestUPO / Soap" command does it.
  std::unique_ptr<TElXMLSOAPClient> CommandClient(const std::string& refId = "ref-1") {
    auto client = std::make_unique<TElXMLSOAPClient>();
    client->SetEncoding("UTF-8");
    client->SetHTTPClient(&https_);
    client->SetURL(gateway_.Url());
    client->SetSOAPAction("requestUPO");
    client->SetSOAPVersion(gate::TElSOAPVersion::SOAP_v1_1);
    client->SetSOAPPrefix("soapenv");
    client->SetOperationName("ns:requestUPO");
    // Set before the parameters are added, because each parameter keeps the namespace current at
    // that moment.
    client->SetOperationNamespaceURI(kContractNs);
    client->AddStringParameter("ns:RefId", refId);
    client->AddStringParameter("ns:language", "pl");
    client->SetExpectedResponseType(TElSOAPResponseType::srtXMLDocument);
    // Comes after the parameters because the built tree is kept: one added later stays out of the
    // request until the message is generated again.
    client->GenerateMessage();
    return client;
  }

  std::string LastRequest() const {
    auto requests = gateway_.Requests();
    // back() on an empty container is undefined, so a gateway that has seen no request yields an
    // empty string here.
    return requests.empty() ? std::string() : requests.back().bytes;
  }

  // The order of declaration matters: https_ is given the address of storage_, and members are
  // destroyed in reverse order, so the store outlives the client that points to it.
  testgw::TestGateway gateway_;
  gate::TElWinCertStorage storage_;
  gate::TElHTTPSClient https_;
};

TEST_F(SoapClientExchange, PostsRequestAndReadsAnswerTree) {
  const std::string upo = testgw::SampleUpo();
  gateway_.Enqueue(testgw::Reaction::Reply(testgw::RequestUpoHttpAnswer(upo, 200, "UPO wydane")));
  auto client = CommandClient();
  client->SendMessage();

  const testgw::ParsedRequest request = testgw::ParseRequest(LastRequest());
  EXPECT_THAT(request.headers, Contains(Pair("Content-Type", "text/xml; charset=UTF-8")));
  EXPECT_THAT(request.headers, Contains(Pair("SOAPAction", "requestUPO")));
  // Serialising again after the send must give the very bytes that were posted, so sending may not
  // alter the generated tree.
  EXPECT_EQ(request.body, client->SerializeMessage());

  EXPECT_EQ(client->HTTPStatusCode(), 200);
  ASSERT_NE(client->ResponseXMLDocument(), nullptr);
  // FindNode gives null for a null node, so the nested look-ups need one check: a missing
  // soapenv:Body also ends up as a null response.
  const auto* response = FindNode(FindNode(client->ResponseXMLDocument()->DocumentElement(), "soapenv:Body"),
                                  "ns:requestUPOResponse");
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(NodeText(FindNode(response, "ns:status")), "200");
  EXPECT_EQ(NodeText(FindNode(response, "ns:statusOpis")), "UPO wydane");
  EXPECT_EQ(NodeText(FindNode(response, "ns:upo")), upo);
  ASSERT_NE(client->ResponseStream(), nullptr);
  EXPECT_EQ(*client->ResponseStream(), testgw::RequestUpoResponseEnvelope(upo, 200, "UPO wydane"));
  EXPECT_EQ(client->FaultString(), "");
}

// Two commands in a row over the window's one HTTPS client.
TEST_F(SoapClientExchange, OneSOAPActionLineAfterTwoSends) {
  // Written in lower case so that the replacement has to match header names regardless of case.
  // The list starts with this one line and must end as exactly "SOAPAction: requestUPO", neither
  // keeping the stale value nor gaining a line per send.
  https_.RequestParameters().CustomHeaders.push_back("soapaction: stale");
  for (int send = 0; send < 2; ++send) {
    gateway_.Enqueue(testgw::Reaction::Reply(testgw::RequestUpoHttpAnswer("<u/>", 200, "ok")));
    // The SOAP client is a temporary that dies at the end of this statement, so the next line sees
    // https_ after its borrower is gone.
    CommandClient()->SendMessage();
    EXPECT_EQ(https_.OutputStream(), nullptr) << "released client left its buffer attached";
  }
  ASSERT_EQ(gateway_.Requests().size(), 2u);
  EXPECT_EQ(testgw::ParseRequest(LastRequest()).HeaderCount("SOAPAction"), 1u);
  EXPECT_THAT(https_.RequestParameters().CustomHeaders, ::testing::ElementsAre("SOAPAction: requestUPO"));
  EXPECT_EQ(https_.RequestParameters().ContentType, "text/xml; charset=UTF-8");
}

class SoapUnexpectedStatus : public SoapClientExchange, public ::testing::WithParamInterface<int> {};

TEST_P(SoapUnexpectedStatus, IsRefusedWithItsCode) {
  const int status = GetParam();
  std::vector<std::string> headers{"Connection: close"};
  // The target is there to be ignored: the test expects 302 itself to be reported, so a redirect
  // must not be followed.
  if (status == 302) headers.emplace_back("Location: /elsewhere");
  gateway_.Enqueue(testgw::Reaction::Reply(testgw::HttpAnswer(status, "X", headers, "<a/>")));
  auto client = CommandClient();
  try {
    client->SendMessage();
    FAIL() << "no error";
  } catch (const EElXMLSOAPError& error) {
    EXPECT_EQ(std::string(error.what()), "Unexpected HTTP status code: " + std::to_string(status));
  }
  // The status outlives the exception, so a caller can still read it after the refusal, while the
  // body "<a/>" is not turned into a tree.
  EXPECT_EQ(client->HTTPStatusCode(), status);
  EXPECT_EQ(client->ResponseXMLDocument(), nullptr);
}

// These codes mark the edges of what is refused. Elsewhere in these tests 200, 201, 500, 503 and
// 599 are taken in, so 300 and 499 are the first and last codes between the two accepted groups
// and 600 lies just past the second.
INSTANTIATE_TEST_SUITE_P(Statuses, SoapUnexpectedStatus, ::testing::Values(404, 302, 300, 499, 600));

TEST_F(SoapClientExchange, FaultWithStatus500IsTakenInWithoutFaultString) {
  gateway_.Enqueue(testgw::Reaction::Reply(Answer(500, testgw::FaultEnvelope("Blad serwera"))));
  auto client = CommandClient();
  client->SendMessage();
  EXPECT_EQ(client->HTTPStatusCode(), 500);
  ASSERT_NE(client->ResponseXMLDocument(), nullptr);
  const auto* fault =
      FindNode(FindNode(client->ResponseXMLDocument()->DocumentElement(), "soapenv:Body"), "soapenv:Fault");
  ASSERT_NE(fault, nullptr);
  EXPECT_EQ(NodeText(FindNode(fault, "faultstring")), "Blad serwera");
  // CommandClient expects srtXMLDocument, and with that type a fault is not singled out: the
  // caller has to find soapenv:Fault in the tree, as above, or it goes unnoticed.
  EXPECT_EQ(client->FaultString(), "");
}

TEST_F(SoapClientExchange, FaultStringRecordedOnlyWhenReadAsSoapMessage) {
  gateway_.Enqueue(testgw::Reaction::Reply(Answer(503, testgw::FaultEnvelope("Blad & serwera"))));
  auto client = CommandClient();
  // Overrides the srtXMLDocument set by CommandClient; this type is what makes SendMessage copy
  // the faultstring text out of the tree.
  client->SetExpectedResponseType(TElSOAPResponseType::srtSOAPMessage);
  client->SendMessage();
  EXPECT_EQ(client->FaultString(), "Blad & serwera");
}

struct TakenInCase {
  const char* label;
  int status;
  std::string body;
  TElSOAPResponseType type;
  const char* documentElement;  // "-" for a tree without one, null for no tree
};

// Googletest finds this overload by argument type and prints the label in failure output instead
// of a dump of the struct's bytes.
void PrintTo(const TakenInCase& testCase, std::ostream* out) { *out << testCase.label; }

class SoapTakenIn : public SoapClientExchange, public ::testing::WithParamInterface<TakenInCase> {};

TEST_P(SoapTakenIn, KeepsBytesAndTree) {
  gateway_.Enqueue(testgw::Reaction::Reply(Answer(GetParam().status, GetParam().body)));
  auto client = CommandClient();
  client->SetExpectedResponseType(GetParam().type);
  client->SendMessage();
  EXPECT_EQ(client->HTTPStatusCode(), GetParam().status);
  ASSERT_NE(client->ResponseStream(), nullptr);
  EXPECT_EQ(*client->ResponseStream(), GetParam().body);
  const auto* document = client->ResponseXMLDocument();
  // The null case has to come first, because building a std::string from a null pointer in the
  // next condition would be undefined.
  if (!GetParam().documentElement) {
    EXPECT_EQ(document, nullptr);
  } else if (std::string(GetParam().documentElement) == "-") {
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->DocumentElement(), nullptr);
  } else {
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->DocumentElement(), nullptr);
    EXPECT_EQ(document->DocumentElement()->NodeName(), GetParam().documentElement);
  }
}

// An empty body still gives a document, just without a root element. srtStream skips parsing, so
// "not xml" passes there although srtXMLDocument would raise a syntax error. srtSOAPMessage
// accepts a root that is no envelope: "<a/>" with status 599 is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, SoapTakenIn,
    ::testing::Values(TakenInCase{"Created", 201, "<ns:x xmlns:ns=\"urn:x\"/>",
                                  TElSOAPResponseType::srtXMLDocument, "ns:x"},
                      TakenInCase{"EmptyBody", 200, "", TElSOAPResponseType::srtXMLDocument, "-"},
                      TakenInCase{"StreamKeepsNonXml", 200, "not xml", TElSOAPResponseType::srtStream,
                                  nullptr},
                      TakenInCase{"NotSoapEnvelope", 599, "<a/>", TElSOAPResponseType::srtSOAPMessage, "a"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(SoapClientExchange, NonXmlAnswerRaisesParseError) {
  gateway_.Enqueue(testgw::Reaction::Reply(Answer(200, "Service Unavailable")));
  auto client = CommandClient();
  try {
    client->SendMessage();
    FAIL() << "no error";
  } catch (const gate::EXMLDOMSyntax& error) {
    EXPECT_THAT(error.what(), ::testing::StartsWith("XML parse error at position 0 (0x0): "));
  }
  // The status is recorded before the body is parsed, so it reads 200 even though parsing failed
  // and no tree was stored.
  EXPECT_EQ(client->HTTPStatusCode(), 200);
  EXPECT_EQ(client->ResponseXMLDocument(), nullptr);
}

// A second send starts from nothing: no tree or status of the first survives its failure.
TEST_F(SoapClientExchange, TransportFailurePassesThroughAndDropsReply) {
  gateway_.Enqueue(testgw::Reaction::Reply(testgw::RequestUpoHttpAnswer("<u/>", 200, "ok")));
  // Reactions are used up in the order queued: the first send gets the reply, the second meets a
  // closed connection.
  gateway_.Enqueue(testgw::Reaction::CloseWithoutReply());
  auto client = CommandClient();
  client->SendMessage();
  ASSERT_NE(client->ResponseXMLDocument(), nullptr);
  EXPECT_THROW(client->SendMessage(), gate::ESecureBlackboxError);
  // Zero means that no answer arrived. Had the 200 of the first send remained, a caller that
  // swallowed the exception would take the old reply for a new one.
  EXPECT_EQ(client->HTTPStatusCode(), 0);
  EXPECT_EQ(client->ResponseXMLDocument(), nullptr);
  EXPECT_EQ(client->ResponseStream(), nullptr);
  // The buffer must be detached on the failing path too, or the shared HTTPS client would keep a
  // pointer into this SOAP client.
  EXPECT_EQ(https_.OutputStream(), nullptr);
}

TEST_F(SoapClientExchange, MissingHTTPClientSendsNothing) {
  auto client = CommandClient();
  // Removed after the message was generated, so the failure comes from SendMessage itself and not
  // from an unprepared request.
  client->SetHTTPClient(nullptr);
  try {
    client->SendMessage();
    FAIL() << "no error";
  } catch (const EElXMLSOAPError& error) {
    EXPECT_STREQ(error.what(), "HTTPClient is missing");
  }
  EXPECT_TRUE(gateway_.Requests().empty());
}

}  // namespace
