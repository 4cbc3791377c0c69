#include <gtest/gtest.h>

#include <functional>

#include "gateway/base/errors.h"
#include "gateway/base/gateway_hosts.h"
#include "gateway/typed_proxy/gate_proxy.h"
#include "tests/typed_proxy/scripted_transport.h"

namespace gate {
namespace {

using testing_support::ScriptedTransport;
using testing_support::TransportScript;

constexpr const char* kTestGatewayUrl = "https://test-gateway.example/uslugi/dokumenty/";

std::string Envelope(const std::string& bodyContent) {
  return "<?xml version=\"1.0\"?>"
         "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
         " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
         " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<SOAP-ENV:Body>" +
         bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string Element(const std::string& name, const std::string& content) {
  return "<" + name + " xmlns=\"" + ContractNamespace() + "\">" + content + "</" + name + ">";
}

class RequestDocument : public testing::Test {
 protected:
  void SetUp() override {
    script->answer =
        "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body/></e:Envelope>";
    proxy = CreateGateProxy(kTestGatewayUrl, std::make_unique<ScriptedTransport>(script));
    ASSERT_NE(proxy, nullptr);
  }

  const std::string& Sent(const requestUPO& request) {
    proxy->requestUPO(request);
    return script->requests.back();
  }

  std::shared_ptr<TransportScript> script = std::make_shared<TransportScript>();
  std::unique_ptr<GateServicePortType> proxy;
};

TEST_F(RequestDocument, RequestUpoWithLanguageExactBytes) {
  requestUPO request;
  request.set_refId("REF-1");
  request.set_language(language2::pl2);
  EXPECT_EQ(Sent(request), Envelope(Element("requestUPO", "<refId>REF-1</refId><language>pl</language>")));
  EXPECT_EQ(script->actions.back(), "urn:requestUPO");
  EXPECT_EQ(script->urls, std::vector<std::string>{kTestGatewayUrl});
}

struct LanguageCase {
  language2 member;
  const char* wire;
};

class LanguageOnTheWire : public RequestDocument, public testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageOnTheWire, MemberGoesOutByItsWireValue) {
  requestUPO request;
  request.set_refId("R");
  request.set_language(GetParam().member);
  EXPECT_EQ(Sent(request), Envelope(Element("requestUPO", std::string("<refId>R</refId><language>") +
                                                              GetParam().wire + "</language>")));
}

INSTANTIATE_TEST_SUITE_P(EveryMember, LanguageOnTheWire,
                         testing::Values(LanguageCase{language2::de2, "de"},
                                         LanguageCase{language2::en2, "en"},
                                         LanguageCase{language2::pl2, "pl"}),
                         [](const testing::TestParamInfo<LanguageCase>& tested) {
                           return tested.param.wire;
                         });

TEST_F(RequestDocument, UnsetLanguageAndEmptyRefId) {
  requestUPO request;
  EXPECT_EQ(Sent(request), Envelope(Element("requestUPO", "<refId/>")));
  request.set_refId("REF-2");
  EXPECT_EQ(Sent(request), Envelope(Element("requestUPO", "<refId>REF-2</refId>")));
}

TEST_F(RequestDocument, TextIsEscapedAndUtf8) {
  requestUPO request;
  request.set_refId("a&b<c>d\"e'f \xC5\xBC");  // ends in U+017C, LATIN SMALL LETTER Z WITH DOT ABOVE
  EXPECT_EQ(Sent(request), Envelope(Element("requestUPO", "<refId>a&amp;b&lt;c&gt;d\"e'f \xC5\xBC</refId>")));
}

TEST_F(RequestDocument, SendOperationsFollowTheSameRules) {
  sendUnsignDocument unsign;
  unsign.set_document("<doc/>");
  unsign.set_signatureType(signatureType::MPO);
  proxy->sendUnsignDocument(unsign);
  EXPECT_EQ(script->requests.back(),
            Envelope(Element("sendUnsignDocument",
                             "<document>&lt;doc/&gt;</document><signatureType>MPO</signatureType>")));
  EXPECT_EQ(script->actions.back(), "urn:sendUnsignDocument");

  sendDocumentWithAttachment withAttachment;
  proxy->sendDocumentWithAttachment(withAttachment);
  EXPECT_EQ(script->requests.back(), Envelope(Element("sendDocumentWithAttachment", "<document/>")));
  withAttachment.set_attachment({'M', 'a', 'n'});
  proxy->sendDocumentWithAttachment(withAttachment);
  EXPECT_EQ(script->requests.back(),
            Envelope(Element("sendDocumentWithAttachment", "<attachment>TWFu</attachment><document/>")));
  EXPECT_EQ(script->actions.back(), "urn:sendDocumentWithAttachment");

  proxy->sendDocument(sendDocument());
  EXPECT_EQ(script->requests.back(), Envelope(Element("sendDocument", "<document/>")));
  EXPECT_EQ(script->actions.back(), "urn:sendDocument");
}

struct RefusedCase {
  const char* name;
  std::function<void(GateServicePortType& proxy)> call;
  std::string message;
  std::size_t position;
};

class TextXmlCannotCarry : public RequestDocument, public testing::WithParamInterface<RefusedCase> {};

TEST_P(TextXmlCannotCarry, IsRefusedBeforeTheTransport) {
  try {
    GetParam().call(*proxy);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidRequestText& error) {
    EXPECT_EQ(error.Message(), GetParam().message);
    EXPECT_EQ(error.Position(), GetParam().position);
  }
  EXPECT_TRUE(script->requests.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, TextXmlCannotCarry,
    testing::Values(RefusedCase{"ControlCharacterInRefId",
                                [](GateServicePortType& proxy) {
                                  requestUPO request;
                                  request.set_refId("R\x01");
                                  proxy.requestUPO(request);
                                },
                                "Niedozwolony znak w polu refId na pozycji 2", 2},
                    RefusedCase{"DocumentNotUtf8",
                                [](GateServicePortType& proxy) {
                                  sendUnsignDocument unsign;
                                  unsign.set_document("\xC5\xBC\xFF");
                                  proxy.sendUnsignDocument(unsign);
                                },
                                "Pole document nie jest poprawnym tekstem UTF-8 (pozycja 2)", 2}),
    [](const testing::TestParamInfo<RefusedCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace gate
