#include <gtest/gtest.h>

#include "gateway/base/errors.h"
#include "gateway/base/gateway_hosts.h"
#include "gateway/typed_proxy/gate_proxy.h"
#include "gateway/xml/xml_parse.h"
#include "tests/support/gateway_answers.h"
#include "tests/typed_proxy/scripted_transport.h"

namespace gate {
namespace {

using testing_support::ScriptedTransport;
using testing_support::TransportScript;

constexpr const char* kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";

// Answers shaped like the gateway's: prefixes soapenv and ns.
std::string Envelope(const std::string& content, const std::string& ns = kSoap11) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<soapenv:Envelope xmlns:soapenv=\"" + ns +
         "\" xmlns:xsi=\"" + kXsi + "\">" + content + "</soapenv:Envelope>";
}
std::string Body(const std::string& content) { return "<soapenv:Body>" + content + "</soapenv:Body>"; }
std::string Response(const std::string& children) {
  return "<ns:requestUPOResponse xmlns:ns=\"" + ContractNamespace() + "\">" + children +
         "</ns:requestUPOResponse>";
}
std::string Answer(const std::string& children) { return Envelope(Body(Response(children))); }
std::string Fault(const std::string& children) {
  return Envelope(Body("<soapenv:Fault>" + children + "</soapenv:Fault>"));
}

class ProxyFixture : public testing::Test {
 protected:
  void SetUp() override {
    proxy = CreateGateProxy("https://gateway.test/uslugi/dokumenty/",
                            std::make_unique<ScriptedTransport>(script));
    ASSERT_NE(proxy, nullptr);
  }

  std::unique_ptr<requestUPOResponse> Call(const std::string& answer) {
    script->answer = answer;
    requestUPO request;
    request.set_refId("REF-1");
    return proxy->requestUPO(request);
  }

  std::shared_ptr<TransportScript> script = std::make_shared<TransportScript>();
  std::unique_ptr<GateServicePortType> proxy;
};

// ---- answers that give a response object, or none -----------------------------------------------

struct Filled {
  std::string upo;
  bool upoSpecified;
  std::int32_t status;
  std::string statusOpis;
};

struct ResponseCase {
  const char* name;
  std::string answer;
  std::optional<Filled> expected;  // nothing: the call returns none
};

void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.name; }

class ReadsResponse : public ProxyFixture, public testing::WithParamInterface<ResponseCase> {};

TEST_P(ReadsResponse, FillsTheObjectOrGivesNone) {
  std::unique_ptr<requestUPOResponse> response = Call(GetParam().answer);
  if (!GetParam().expected) {
    EXPECT_EQ(response, nullptr);
    return;
  }
  ASSERT_NE(response, nullptr);
  const Filled& expected = *GetParam().expected;
  EXPECT_EQ(response->upo(), expected.upo);
  EXPECT_EQ(response->upo_Specified(), expected.upoSpecified);
  EXPECT_EQ(response->status(), expected.status);
  EXPECT_EQ(response->statusOpis(), expected.statusOpis);
}

const std::string kOpis = "Dokument w trakcie przetwarzania \xC5\xBC";  // ends in U+017C

INSTANTIATE_TEST_SUITE_P(
    Answers, ReadsResponse,
    testing::Values(
        ResponseCase{
            "GatewayShape",
            Answer("<ns:upo>&lt;a x=\"1\"&gt;t &amp;amp; u&lt;/a&gt;</ns:upo><ns:status>200</ns:status>"
                   "<ns:statusOpis>" +
                   kOpis + "</ns:statusOpis>"),
            Filled{"<a x=\"1\">t &amp; u</a>", true, 200, kOpis}},
        ResponseCase{"OtherNameAndPrefixesStillTheResponse",
                     Envelope(Body("<x:Whatever xmlns:x=\"urn:other\"><x:upo>u</x:upo><status>7</status>"
                                   "<y:statusOpis xmlns:y=\"urn:y\">d</y:statusOpis></x:Whatever>")),
                     Filled{"u", true, 7, "d"}},
        ResponseCase{"LetterCaseOfPropertyNamesCounts",
                     Answer("<ns:Status>5</ns:Status><ns:STATUS>6</ns:STATUS><ns:UPO>u</ns:UPO>"),
                     Filled{"", false, 0, ""}},
        ResponseCase{"OrderAndExtrasDoNotMatter",
                     Answer("<ns:extra>x</ns:extra><ns:statusOpis>d</ns:statusOpis><ns:status>-3</ns:status>"
                            "<ns:status>9</ns:status>"),
                     Filled{"", false, -3, "d"}},
        ResponseCase{"EmptyUpoElementSetsTheFlag", Answer("<ns:upo/><ns:status>200</ns:status>"),
                     Filled{"", true, 200, ""}},
        ResponseCase{"MissingElementsKeepInitialValues", Answer(""), Filled{"", false, 0, ""}},
        ResponseCase{"IndentedAnswerWithBlankOnlyDescription",
                     Envelope("\n  " +
                              Body("\n    " +
                                   Response("\n      <ns:status>200</ns:status>\n      "
                                            "<ns:statusOpis>  </ns:statusOpis>\n    ") +
                                   "\n  ") +
                              "\n"),
                     Filled{"", false, 200, ""}},
        ResponseCase{"NilProperties",
                     Answer("<ns:upo xsi:nil=\"true\">dropped</ns:upo><ns:status xsi:nil=\"1\">5</ns:status>"
                            "<ns:statusOpis xsi:NULL=\"TRUE\">x</ns:statusOpis>"),
                     Filled{"", true, 0, ""}},
        ResponseCase{
            "NilInAnotherNamespaceIsNoNil",
            Answer("<ns:upo nil=\"true\">kept</ns:upo><ns:statusOpis xsi:nil=\"false\">d</ns:statusOpis>"),
            Filled{"kept", true, 0, "d"}},
        ResponseCase{"ResponseMarkedNil",
                     Envelope(Body("<ns:requestUPOResponse xmlns:ns=\"urn:x\" xsi:nil=\"TRUE\"/>")),
                     std::nullopt},
        ResponseCase{"ResponseNilFalse",
                     Envelope(Body("<ns:r xmlns:ns=\"urn:x\" xsi:nil=\"0\"><ns:status>1</ns:status></ns:r>")),
                     Filled{"", false, 1, ""}},
        ResponseCase{"TwoElementsInBody", Envelope(Body(Response("") + Response(""))), std::nullopt},
        ResponseCase{"EmptyBody", Envelope(Body("")), std::nullopt},
        ResponseCase{"BodyWithTextOnly", Envelope(Body("just text")), std::nullopt},
        ResponseCase{"NoBody", Envelope("<soapenv:Header/>"), std::nullopt},
        ResponseCase{
            "FaultNotFirstIsNoFault",
            Envelope(Body(Response("") + "<soapenv:Fault><faultstring>f</faultstring></soapenv:Fault>")),
            std::nullopt},
        ResponseCase{"LowerCaseFaultIsAResponse",
                     Envelope(Body("<soapenv:fault><status>4</status></soapenv:fault>")),
                     Filled{"", false, 4, ""}},
        ResponseCase{"Soap12EnvelopeAccepted",
                     Envelope(Body(Response("<ns:status>200</ns:status>")), kSoap12),
                     Filled{"", false, 200, ""}},
        ResponseCase{"HeaderEntriesWithoutMustUnderstandIgnored",
                     Envelope("<soapenv:Header><s:Session xmlns:s=\"urn:s\" soapenv:mustUnderstand=\"1\"/>"
                              "<s:Trace xmlns:s=\"urn:s\" mustUnderstand=\"0\"/><s:Other xmlns:s=\"urn:s\""
                              " mustUnderstand=\"yes\"/></soapenv:Header>" +
                              Body(Response("<ns:status>1</ns:status>"))),
                     Filled{"", false, 1, ""}},
        ResponseCase{"OtherEnvelopeChildrenIgnored",
                     Envelope("<soapenv:Extra/>" + Body(Response("<ns:status>2</ns:status>")) + "<x/>"),
                     Filled{"", false, 2, ""}}),
    [](const testing::TestParamInfo<ResponseCase>& param) { return param.param.name; });

// ---- answers that raise -----------------------------------------------------------------------

enum class ErrorKind { Parse, Remotable, DomConvert, XmlDoc, Convert };

struct ErrorCase {
  const char* name;
  std::string answer;
  ErrorKind kind;
  std::string message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class RaisesError : public ProxyFixture, public testing::WithParamInterface<ErrorCase> {};

TEST_P(RaisesError, WithKindAndMessage) {
  const ErrorCase& c = GetParam();
  try {
    Call(c.answer);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), c.message);
    switch (c.kind) {
      case ErrorKind::Parse:
        EXPECT_NE(dynamic_cast<const EDOMParseError*>(&error), nullptr);
        break;
      case ErrorKind::Remotable:
        EXPECT_NE(dynamic_cast<const ERemotableException*>(&error), nullptr);
        break;
      case ErrorKind::DomConvert:
        EXPECT_NE(dynamic_cast<const ESOAPDomConvertError*>(&error), nullptr);
        break;
      case ErrorKind::XmlDoc:
        EXPECT_NE(dynamic_cast<const EXMLDocError*>(&error), nullptr);
        break;
      case ErrorKind::Convert:
        EXPECT_NE(dynamic_cast<const EConvertError*>(&error), nullptr);
        break;
    }
  }
}

const std::string kDetail =
    "<detail><e:info xmlns:e=\"urn:e\" a=\"\xC5\xBC\">42 &amp; <![CDATA[<x>]]></e:info></detail>";

// The parse error's tail for a fault on the envelope's line: its number and first 40 characters.
const std::string kOnEnvelopeLine = "\r\nLine: 2\r\n<soapenv:Envelope xmlns:soapenv=\"http://";

INSTANTIATE_TEST_SUITE_P(
    Answers, RaisesError,
    testing::Values(
        ErrorCase{"UndeclaredElementPrefix", Answer("<q:status>1</q:status>"), ErrorKind::Parse,
                  "Namespace prefix q on status is not defined" + kOnEnvelopeLine},
        ErrorCase{"UndeclaredAttributePrefix", Answer("<ns:status q:a=\"1\">1</ns:status>"), ErrorKind::Parse,
                  "Namespace prefix q for a on status is not defined" + kOnEnvelopeLine},
        // Only the five predefined entities exist: the answer may declare no others.
        ErrorCase{"UndeclaredEntity", Answer("<ns:statusOpis>a &foo; b</ns:statusOpis>"), ErrorKind::Parse,
                  "Entity 'foo' not defined" + kOnEnvelopeLine},
        ErrorCase{"UndeclaredPrefixInsideTheUpo", Answer("<ns:upo><ds:Signature/></ns:upo>"),
                  ErrorKind::Parse, "Namespace prefix ds on Signature is not defined" + kOnEnvelopeLine},
        ErrorCase{
            "FaultString",
            Fault("<faultcode>soapenv:Server</faultcode><faultstring>Brak dokumentu \xC5\xBC</faultstring>"),
            ErrorKind::Remotable, "Brak dokumentu \xC5\xBC"},
        ErrorCase{"FaultStringAsCdata", Fault("<faultstring><![CDATA[a <b> & c]]></faultstring>"),
                  ErrorKind::Remotable, "a <b> & c"},
        ErrorCase{"FaultNamesInAnyCaseLastCounts",
                  Fault("<FaultString>first</FaultString><FAULTSTRING>last</FAULTSTRING>"),
                  ErrorKind::Remotable, "last"},
        ErrorCase{"EmptyFaultStringGivesDetailMarkup", Fault("<faultstring/>" + kDetail),
                  ErrorKind::Remotable, kDetail},
        ErrorCase{"NoFaultStringNoDetailGivesFaultMarkup", Fault("<faultcode>c</faultcode>"),
                  ErrorKind::Remotable, "<soapenv:Fault><faultcode>c</faultcode></soapenv:Fault>"},
        ErrorCase{
            "FaultWinsOverFollowingBodyElements",
            Envelope(Body("<soapenv:Fault><faultstring>f</faultstring></soapenv:Fault>" + Response(""))),
            ErrorKind::Remotable, "f"},
        ErrorCase{"FaultStringWithElement", Fault("<faultstring>a<b/></faultstring>"), ErrorKind::XmlDoc,
                  "Element \"faultstring\" does not contain a single text node"},
        ErrorCase{"PrefixedFaultStringWithTwoNodes",
                  Fault("<f:faultstring xmlns:f=\"urn:f\">a<!--c--></f:faultstring>"), ErrorKind::XmlDoc,
                  "Element \"f:faultstring\" does not contain a single text node"},
        ErrorCase{"StatusNotAnInteger", Answer("<ns:status>x7</ns:status>"), ErrorKind::Convert,
                  "'x7' is not a valid integer value"},
        ErrorCase{"StatusWithBlanks", Answer("<ns:status> 200 </ns:status>"), ErrorKind::Convert,
                  "' 200 ' is not a valid integer value"},
        ErrorCase{"EmptyStatus", Answer("<ns:status/>"), ErrorKind::Convert,
                  "'' is not a valid integer value"},
        ErrorCase{"WrongRoot", "<a:Answer xmlns:a=\"urn:x\"/>", ErrorKind::DomConvert,
                  "DocumentElement http://schemas.xmlsoap.org/soap/envelope/:Envelope expected, urn:x:Answer "
                  "found"},
        ErrorCase{
            "EnvelopeWithoutNamespace", "<Envelope><Body/></Envelope>", ErrorKind::DomConvert,
            "DocumentElement http://schemas.xmlsoap.org/soap/envelope/:Envelope expected, :Envelope found"},
        ErrorCase{"EnvelopeLetterCase", "<e:envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"/>",
                  ErrorKind::DomConvert,
                  "DocumentElement http://schemas.xmlsoap.org/soap/envelope/:Envelope expected, "
                  "http://schemas.xmlsoap.org/soap/envelope/:envelope found"},
        ErrorCase{"EmptyEnvelope", Envelope(""), ErrorKind::DomConvert, "Invalid SOAP request"},
        ErrorCase{"EnvelopeOfBlanks", Envelope(" \n "), ErrorKind::DomConvert, "Invalid SOAP request"},
        ErrorCase{"BlankFaultStringGivesDetailMarkup", Fault("<faultstring> </faultstring>" + kDetail),
                  ErrorKind::Remotable, kDetail},
        ErrorCase{"SecondBody", Envelope(Body(Response("")) + Body("")), ErrorKind::DomConvert,
                  "Invalid SOAP response"},
        ErrorCase{"SecondHeader", Envelope("<soapenv:Header/><soapenv:Header/>" + Body("")),
                  ErrorKind::DomConvert, "Invalid SOAP response"},
        ErrorCase{
            "MustUnderstandTrue",
            Envelope(
                "<soapenv:Header><s:Session xmlns:s=\"urn:s\" mustUnderstand=\"true\"/></soapenv:Header>" +
                Body(Response(""))),
            ErrorKind::Remotable,
            "Soap header Session with attribute 'mustUnderstand' set to true was not handled"},
        ErrorCase{
            "MustUnderstandOne",
            Envelope("<soapenv:Header><s:Ticket xmlns:s=\"urn:s\" mustUnderstand=\"1\"/></soapenv:Header>"),
            ErrorKind::Remotable,
            "Soap header Ticket with attribute 'mustUnderstand' set to true was not handled"},
        ErrorCase{
            "MustUnderstandUpperCaseAfterBody",
            Envelope(Body(Response("")) + "<soapenv:Header><T mustUnderstand=\"TRUE\"/></soapenv:Header>"),
            ErrorKind::Remotable,
            "Soap header T with attribute 'mustUnderstand' set to true was not handled"}),
    [](const testing::TestParamInfo<ErrorCase>& param) { return param.param.name; });

TEST_F(ProxyFixture, FaultCarriesCodeActorAndDetail) {
  try {
    Call(Fault(
        "<faultcode>soapenv:Client</faultcode><faultstring>bad</faultstring><faultactor>urn:gw</faultactor>" +
        kDetail));
    FAIL();
  } catch (const ERemotableException& error) {
    EXPECT_EQ(error.Message(), "bad");
    EXPECT_EQ(error.FaultCode(), "soapenv:Client");
    EXPECT_EQ(error.FaultActor(), "urn:gw");
    EXPECT_EQ(error.FaultDetail(), kDetail);
  }
}

TEST_F(ProxyFixture, NotWellFormedAnswerRaisesTheParseErrorWithLineAndExcerpt) {
  const std::string badLine = "<soapenv:Body></soapenv:Bod></soapenv:Envelope> and forty characters more";
  try {
    Call("<?xml version=\"1.0\"?>\n<soapenv:Envelope xmlns:soapenv=\"" + std::string(kSoap11) + "\">\n" +
         badLine);
    FAIL();
  } catch (const EDOMParseError& error) {
    const std::string message = error.Message();
    const std::string tail = "\r\nLine: 3\r\n" + badLine.substr(0, 40);
    ASSERT_GT(message.size(), tail.size());
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
  }
}

TEST_F(ProxyFixture, DoctypeRefused) {
  const std::string answer =
      "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY x \"boom\">]>" + Answer("<ns:upo>&x;</ns:upo>");
  EXPECT_THROW(Call(answer), EDOMParseError);
  EXPECT_THROW(Call(""), EDOMParseError);
  EXPECT_THROW(Call("not xml"), EDOMParseError);
}

TEST_F(ProxyFixture, MultipartAnswersAreRefusedClearly) {
  script->multipartBoundary = "MIMEBoundary";
  try {
    Call(Answer("<ns:status>200</ns:status>"));
    FAIL();
  } catch (const ESOAPDomConvertError& error) {
    EXPECT_NE(error.Message().find("multipart"), std::string::npos);
  }
}

TEST_F(ProxyFixture, EncodingNamedByTheAnswerIsHonoured) {
  // "\xBF" is U+017C in ISO-8859-2.
  std::string answer = Answer("<ns:statusOpis>\xBF</ns:statusOpis>");
  answer.replace(answer.find("UTF-8"), 5, "ISO-8859-2");
  auto response = Call(answer);
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->statusOpis(), "\xC5\xBC");
}

// ---- the UPO, however it is carried ---------------------------------------------------------------

const std::string kUpo = testgw::SampleUpo();

struct UpoCase {
  const char* name;
  std::string upoContent;  // what the answer's <ns:upo> holds
  std::string expected;
};

void PrintTo(const UpoCase& c, std::ostream* os) { *os << c.name; }

class ReadsUpo : public ProxyFixture, public testing::WithParamInterface<UpoCase> {};

TEST_P(ReadsUpo, ValueTextOfTheUpoElement) {
  auto response = Call(Answer("<ns:upo>" + GetParam().upoContent + "</ns:upo><ns:status>200</ns:status>"));
  ASSERT_NE(response, nullptr);
  EXPECT_TRUE(response->upo_Specified());
  EXPECT_EQ(response->upo(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Carriers, ReadsUpo,
    testing::Values(UpoCase{"EscapedText", testgw::CarryUpo(kUpo, testgw::UpoCarrier::EscapedText), kUpo},
                    UpoCase{"Cdata", testgw::CarryUpo(kUpo, testgw::UpoCarrier::Cdata), kUpo},
                    UpoCase{"CdataBetweenIndentation",
                            "\n      " + testgw::CarryUpo(kUpo, testgw::UpoCarrier::Cdata) + "\n    ", kUpo},
                    UpoCase{"CdataSplitAroundItsEndMarker", "<![CDATA[a]]]]><![CDATA[>b]]>", "a]]>b"},
                    UpoCase{"TextAndCdataJoined", "x &amp; <![CDATA[<y>]]> z", "x & <y> z"},
                    UpoCase{"BlanksAloneAreNoText", " \r\n\t ", ""},
                    UpoCase{"BlankCdataIsKept", "<![CDATA[  ]]>", "  "},
                    UpoCase{"ChildElementsGiveTheirMarkup",
                            "<Potwierdzenie xmlns=\"urn:p\"><A>1</A><B x=\"\xC5\xBC&amp;&quot;\">t &amp; u "
                            "&gt;</B></Potwierdzenie>",
                            "<Potwierdzenie xmlns=\"urn:p\"><A>1</A><B x=\"\xC5\xBC&amp;&quot;\">t &amp; u "
                            "&gt;</B></Potwierdzenie>"},
                    UpoCase{"MixedContentGivesMarkupCdataIncluded", "t<![CDATA[c]]><b/>",
                            "t<![CDATA[c]]><b/>"},
                    UpoCase{"CommentGivesMarkup", "<!--note-->x", "<!--note-->x"}),
    [](const testing::TestParamInfo<UpoCase>& param) { return param.param.name; });

// ---- a UPO given as child elements stands alone ------------------------------------------------

const std::string kContractDeclaration = "xmlns:ns=\"" + ContractNamespace() + "\"";

struct MarkupCase {
  const char* name;
  std::string answer;
  std::string expected;  // the upo value text
};

void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.name; }

class UpoMarkup : public ProxyFixture, public testing::WithParamInterface<MarkupCase> {};

TEST_P(UpoMarkup, CarriesTheInheritedDeclarationsItUses) {
  auto response = Call(GetParam().answer);
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->upo(), GetParam().expected);
  EXPECT_NO_THROW(xml::ParseDocument("<upo>" + response->upo() + "</upo>", {}));
}

INSTANTIATE_TEST_SUITE_P(
    Declarations, UpoMarkup,
    testing::Values(
        MarkupCase{"PrefixesOfTheEnvelopeAndTheResponse",
                   Answer("<ns:upo><ns:P xsi:nil=\"false\"><ns:A soapenv:x=\"1\">t</ns:A></ns:P></ns:upo>"),
                   "<ns:P " + kContractDeclaration + " xmlns:xsi=\"" + kXsi + "\" xmlns:soapenv=\"" +
                       kSoap11 + "\" xsi:nil=\"false\"><ns:A soapenv:x=\"1\">t</ns:A></ns:P>"},
        MarkupCase{"EachTopElementDeclaresForItself", Answer("<ns:upo><ns:A/>t<ns:B/></ns:upo>"),
                   "<ns:A " + kContractDeclaration + "/>t<ns:B " + kContractDeclaration + "/>"},
        MarkupCase{
            "OwnAndInnerDeclarationsStay",
            Answer("<ns:upo><ns:A xmlns:d=\"urn:d\"><d:B/><ns:C xmlns:ns=\"urn:o\"/></ns:A></ns:upo>"),
            "<ns:A xmlns:d=\"urn:d\" " + kContractDeclaration + "><d:B/><ns:C xmlns:ns=\"urn:o\"/></ns:A>"},
        MarkupCase{"InheritedDefaultNamespace",
                   Envelope(Body("<r xmlns=\"urn:d\"><upo><P><Q/></P></upo></r>")),
                   "<P xmlns=\"urn:d\"><Q/></P>"},
        MarkupCase{"UnusedBindingsStayOut", Answer("<ns:upo><P xml:lang=\"pl\"/></ns:upo>"),
                   "<P xml:lang=\"pl\"/>"}),
    [](const testing::TestParamInfo<MarkupCase>& param) { return param.param.name; });

}  // namespace
}  // namespace gate
