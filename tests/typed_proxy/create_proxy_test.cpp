#include <gtest/gtest.h>

#include "gateway/base/errors.h"
#include "gateway/contract/gate_service_registration.h"
#include "gateway/typed_proxy/gate_proxy.h"
#include "gateway/typed_proxy/gate_service_proxy.h"
#include "scripted_transport.h"

namespace gate {
namespace {

using testing_support::ScriptedTransport;
using testing_support::TransportScript;

constexpr const char* kUrl = "https://gateway.test/uslugi/dokumenty/";
constexpr const char* kOkAnswer =
    "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><r><status>200</status></r>"
    "</e:Body></e:Envelope>";

class CreateGateProxyTest : public testing::Test {
 protected:
  std::shared_ptr<TransportScript> script = std::make_shared<TransportScript>();
};

// The notice the user is told, whatever the proxy object failed on.
TEST_F(CreateGateProxyTest, FailureToMakeTheProxyObjectIsRaisedWithItsNotice) {
  auto failing = []() -> std::unique_ptr<SoapTransport> { throw ESOAPHTTPException("no client", 12); };
  std::vector<std::string> notices;
  for (const SoapTransportFactory& factory : {SoapTransportFactory(failing), SoapTransportFactory([] {
                                                return std::unique_ptr<SoapTransport>();
                                              })}) {
    try {
      CreateGateProxy(kUrl, factory);
      ADD_FAILURE() << "made";
    } catch (const EProxyNotMade& error) {
      notices.push_back(error.Notice());
    }
  }
  EXPECT_EQ(notices, (std::vector<std::string>{"eGATE - Create\rno client",
                                               "eGATE - Create\rThe proxy has no HTTP transport"}));
  EXPECT_THROW(CreateGateProxy(kUrl, std::unique_ptr<SoapTransport>()), EProxyNotMade);
}

TEST_F(CreateGateProxyTest, RefusedUrlRaisesTheTransportError) {
  script->refusedUrl = "ftp://gateway.test/";
  try {
    CreateGateProxy(script->refusedUrl, std::make_unique<ScriptedTransport>(script));
    FAIL();
  } catch (const ESOAPHTTPException& error) {
    EXPECT_EQ(error.Message(),
              "Invalid url 'ftp://gateway.test/' - only supports 'http' and 'https' schemes");
  }
}

TEST_F(CreateGateProxyTest, RealTransportRefusesOtherSchemes) {
  EXPECT_THROW(CreateGateProxy("ftp://gateway.test/"), ESOAPHTTPException);
  EXPECT_NE(CreateGateProxy(kUrl), nullptr);
  EXPECT_NE(CreateGateProxy(""), nullptr);
}

TEST_F(CreateGateProxyTest, PortTypeMissingFromTheContractIsNotSupported) {
  InvokableRegistry noInvokables;
  RemotableClassRegistry noClasses;
  try {
    GateServiceProxy proxy(std::make_unique<THTTPRIO>(std::make_unique<ScriptedTransport>(script)),
                           noInvokables, noClasses);
    FAIL();
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Interface not supported");
  }
  // The port type alone, without its message classes, cannot be bound either.
  InvokableRegistry invokables;
  RemotableClassRegistry classes;
  RegisterGateService(invokables, classes);
  EXPECT_NO_THROW(GateServiceProxy(std::make_unique<THTTPRIO>(std::make_unique<ScriptedTransport>(script)),
                                   invokables, classes));
  EXPECT_THROW(GateServiceProxy(std::make_unique<THTTPRIO>(std::make_unique<ScriptedTransport>(script)),
                                invokables, noClasses),
               Exception);
}

TEST_F(CreateGateProxyTest, TransportErrorsPassUnchangedAndTheProxyStaysUsable) {
  auto proxy = CreateGateProxy(kUrl, std::make_unique<ScriptedTransport>(script));
  ASSERT_NE(proxy, nullptr);
  int calls = 0;
  script->reply = [&calls](const std::string&) -> std::string {
    if (++calls == 1) {
      throw ESOAPHTTPException("Connection refused - URL:x - SOAPAction:urn:requestUPO", 12029);
    }
    return kOkAnswer;
  };
  requestUPO request;
  try {
    proxy->requestUPO(request);
    FAIL();
  } catch (const ESOAPHTTPException& error) {
    EXPECT_EQ(error.Message(), "Connection refused - URL:x - SOAPAction:urn:requestUPO");
    EXPECT_EQ(error.StatusCode(), 12029);
  }
  auto response = proxy->requestUPO(request);
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->status(), 200);
  EXPECT_EQ(script->requests.size(), 2u);
  EXPECT_EQ(script->requests[0], script->requests[1]);
}

TEST_F(CreateGateProxyTest, SoapActionIsSetBeforeEachCall) {
  auto proxy = CreateGateProxy(kUrl, std::make_unique<ScriptedTransport>(script));
  script->answer = kOkAnswer;
  proxy->requestUPO(requestUPO());
  auto response = proxy->sendDocument(sendDocument());
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->status(), 200);  // read into the send answer's class by the same rules
  EXPECT_FALSE(response->refId_Specified());
  proxy->requestUPO(requestUPO());
  EXPECT_EQ(script->actions,
            (std::vector<std::string>{"urn:requestUPO", "urn:sendDocument", "urn:requestUPO"}));
  EXPECT_EQ(script->urls, std::vector<std::string>{kUrl});
}

}  // namespace
}  // namespace gate
