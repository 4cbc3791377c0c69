#include <gtest/gtest.h>

#include "gateway/transport/http_req_resp.h"
#include "tests/support/test_gateway.h"
#include "tests/transport/transport_test_support.h"

namespace {

using transport_test::ExpectHttpError;

constexpr const char* kNoUrlMessage =
    "No WSDL or URL property was set in the THTTPRIO component. You must set the WSDL or URL property before "
    "invoking the Web Service";

struct AcceptedUrl {
  const char* url;
  const char* scheme;
  const char* host;
  int port;
  const char* path;
};

class AcceptedUrlTest : public testing::TestWithParam<AcceptedUrl> {};

TEST_P(AcceptedUrlTest, KeepsSchemeHostPortAndPath) {
  gate::THTTPReqResp transport;
  transport.SetURL(GetParam().url);
  EXPECT_EQ(transport.URL(), GetParam().url);
  EXPECT_EQ(transport.Endpoint().scheme, GetParam().scheme);
  EXPECT_EQ(transport.Endpoint().host, GetParam().host);
  EXPECT_EQ(transport.Endpoint().port, GetParam().port);
  EXPECT_EQ(transport.Endpoint().path, GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, AcceptedUrlTest,
    testing::Values(AcceptedUrl{"https://gate.example.pl/uslugi/dokumenty/", "https", "gate.example.pl", 443,
                                "/uslugi/dokumenty/"},
                    AcceptedUrl{"http://gate.example.pl/x", "http", "gate.example.pl", 80, "/x"},
                    AcceptedUrl{"https://127.0.0.1:8443/uslugi/dokumenty/", "https", "127.0.0.1", 8443,
                                "/uslugi/dokumenty/"},
                    AcceptedUrl{"HTTPS://Gate.Example.pl", "https", "Gate.Example.pl", 443, "/"}));

class RefusedUrlTest : public testing::TestWithParam<const char*> {};

TEST_P(RefusedUrlTest, RaisesTheSchemeErrorAndKeepsNoEndpoint) {
  gate::THTTPReqResp transport;
  auto error = ExpectHttpError([&] { transport.SetURL(GetParam()); });
  EXPECT_EQ(error.Message(),
            std::string("Invalid url '") + GetParam() + "' - only supports 'http' and 'https' schemes");
  EXPECT_EQ(error.StatusCode(), 0);
  EXPECT_EQ(transport.URL(), "");
}

INSTANTIATE_TEST_SUITE_P(Urls, RefusedUrlTest,
                         testing::Values("ftp://gate.example.pl/uslugi/dokumenty/", "file:///etc/passwd",
                                         "gate.example.pl/uslugi/dokumenty/", "https://",
                                         "https://host:99999/", "not a url"));

TEST(UrlTest, ForeignSchemeIsRefusedBeforeAnyTraffic) {
  transport_test::KeepLoopbackDirect();
  testgw::TestGateway gateway;
  gate::THTTPReqResp transport(transport_test::TestOptions());
  const std::string ftpUrl = "ftp://127.0.0.1:" + std::to_string(gateway.Port()) + "/uslugi/dokumenty/";

  EXPECT_THROW(transport.SetURL(ftpUrl), gate::ESOAPHTTPException);
  std::string response;
  auto error = ExpectHttpError([&] { transport.Execute("<x/>", response); });
  EXPECT_EQ(error.Message(), kNoUrlMessage);
  EXPECT_EQ(error.StatusCode(), 0);
  EXPECT_EQ(gateway.Connections(), 0);
}

TEST(UrlTest, EmptyUrlClearsTheEndpoint) {
  gate::THTTPReqResp transport;
  transport.SetURL("https://gate.example.pl/uslugi/dokumenty/");
  transport.SetURL("");
  EXPECT_EQ(transport.Endpoint().host, "");
  std::string response;
  auto error = ExpectHttpError([&] { transport.Execute("<x/>", response); });
  EXPECT_EQ(error.Message(), kNoUrlMessage);
}

}  // namespace
