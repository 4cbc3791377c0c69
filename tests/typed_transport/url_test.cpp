#include <gtest/gtest.h>

#include <string>

#include "gateway/typed_transport/http_req_resp.h"
#include "tests/support/test_gateway.h"
#include "tests/typed_transport/transport_test_support.h"

namespace {

using namespace std::string_literals;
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

// Refused when set, with a text of their own that repeats nothing of the URL: it may hold a
// password, or bytes that would break a log line.
struct UnsafeUrl {
  const char* name;
  std::string url;  // "{PORT}" stands for the test gateway's port
  enum class Fault { Credentials, ControlCharacter } fault;
};

std::ostream& operator<<(std::ostream& out, const UnsafeUrl& c) { return out << c.name; }

class UnsafeUrlTest : public testing::TestWithParam<UnsafeUrl> {};

TEST_P(UnsafeUrlTest, IsRefusedWhenSetAndNothingIsSent) {
  transport_test::KeepLoopbackDirect();
  testgw::TestGateway gateway;
  gate::THTTPReqResp transport(transport_test::TestOptions());
  const std::string url = transport_test::Replace(GetParam().url, "{PORT}", std::to_string(gateway.Port()));

  auto error = ExpectHttpError([&] { transport.SetURL(url); });
  EXPECT_EQ(error.Message(),
            GetParam().fault == UnsafeUrl::Fault::Credentials
                ? "Invalid url - a user name or password in the URL is not supported"
                : "Invalid url - a control character or line break in the URL is not supported");
  EXPECT_EQ(error.StatusCode(), 0);
  EXPECT_EQ(transport.URL(), "");
  std::string response;
  EXPECT_EQ(ExpectHttpError([&] { transport.Execute("<x/>", response); }).Message(), kNoUrlMessage);
  EXPECT_EQ(gateway.Connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, UnsafeUrlTest,
    testing::Values(
        UnsafeUrl{"UserAndPassword", "https://user:secret@127.0.0.1:{PORT}/uslugi/dokumenty/",
                  UnsafeUrl::Fault::Credentials},
        UnsafeUrl{"UserOnly", "https://user@127.0.0.1:{PORT}/", UnsafeUrl::Fault::Credentials},
        UnsafeUrl{"PasswordOnly", "https://:secret@127.0.0.1:{PORT}/", UnsafeUrl::Fault::Credentials},
        UnsafeUrl{"EmptyUserInfo", "https://@127.0.0.1:{PORT}/", UnsafeUrl::Fault::Credentials},
        UnsafeUrl{"PlainHttp", "http://user:secret@127.0.0.1:{PORT}/", UnsafeUrl::Fault::Credentials},
        // Not parsable or of another scheme: the scheme error would repeat the password.
        UnsafeUrl{"WithBadPort", "https://user:secret@127.0.0.1:99999/", UnsafeUrl::Fault::Credentials},
        UnsafeUrl{"ForeignScheme", "ftp://user:secret@127.0.0.1:{PORT}/", UnsafeUrl::Fault::Credentials},
        UnsafeUrl{"WithoutSlashes", "https:user:secret@127.0.0.1:{PORT}/", UnsafeUrl::Fault::Credentials},
        UnsafeUrl{"HeaderInjection", "https://127.0.0.1:{PORT}/uslugi/\r\nX-Injected: 1",
                  UnsafeUrl::Fault::ControlCharacter},
        UnsafeUrl{"LineFeed", "https://127.0.0.1:{PORT}/\n", UnsafeUrl::Fault::ControlCharacter},
        UnsafeUrl{"Tab", "https://127.0.0.1:{PORT}/a\tb", UnsafeUrl::Fault::ControlCharacter},
        // The client reads a C string: whatever follows a NUL would never be seen by it.
        UnsafeUrl{"Nul", "https://127.0.0.1:{PORT}/\0evil"s, UnsafeUrl::Fault::ControlCharacter},
        UnsafeUrl{"Escape", "https://127.0.0.1:{PORT}/\x1B[2J", UnsafeUrl::Fault::ControlCharacter},
        UnsafeUrl{"Delete", "https://127.0.0.1:{PORT}/\x7F", UnsafeUrl::Fault::ControlCharacter}),
    [](const testing::TestParamInfo<UnsafeUrl>& param) { return std::string(param.param.name); });

}  // namespace
