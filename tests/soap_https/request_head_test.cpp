#include <gtest/gtest.h>

#include "gateway/soap_https/https_url.h"
#include "gateway/soap_https/request_head.h"

namespace {

using gate::TElHTTPRequestParams;
using gate::https::BuildRequestHead;
using gate::https::ParseUrl;

TEST(RequestHead, GatewayPostIsByteExact) {
  TElHTTPRequestParams params;
  params.ContentType = "text/xml; charset=UTF-8";
  params.CustomHeaders = {"SOAPAction: requestUPO"};
  EXPECT_EQ(BuildRequestHead("POST", ParseUrl("https://gw.example/uslugi/dokumenty/"), params, 321),
            "POST /uslugi/dokumenty/ HTTP/1.0\r\n"
            "Content-Type: text/xml; charset=UTF-8\r\n"
            "Host: gw.example\r\n"
            "User-Agent: SecureBlackbox\r\n"
            "Accept-Encoding: gzip, deflate\r\n"
            "Connection: keep-alive\r\n"
            "SOAPAction: requestUPO\r\n"
            "Content-Length: 321\r\n"
            "\r\n");
}

TEST(RequestHead, CustomLinesReplaceInPlaceByNameAnyCaseAndEmptyValuesAreLeftOut) {
  TElHTTPRequestParams params;
  params.CustomHeaders = {"  user-agent :  Other/1  ", "X-One:1", "ACCEPT-ENCODING:", "x-one: 2", "no colon"};
  EXPECT_EQ(BuildRequestHead("POST", ParseUrl("https://127.0.0.1:8443/a b?c d#e"), params, 0),
            "POST /a%20b?c%20d HTTP/1.0\r\n"
            "Host: 127.0.0.1:8443\r\n"
            "user-agent: Other/1\r\n"
            "Connection: keep-alive\r\n"
            "x-one: 2\r\n"
            "Content-Length: 0\r\n"
            "\r\n");
}

TEST(RequestHead, LengthAlwaysDescribesTheBody) {
  TElHTTPRequestParams params;
  params.ContentType = "a/b";
  params.CustomHeaders = {"Content-Length: 999", "X-After: 1"};
  EXPECT_EQ(
      BuildRequestHead("POST", ParseUrl("http://h/"), params, 5),
      "POST / HTTP/1.0\r\nContent-Type: a/b\r\nHost: h\r\nUser-Agent: SecureBlackbox\r\n"
      "Accept-Encoding: gzip, deflate\r\nConnection: keep-alive\r\nContent-Length: 5\r\nX-After: 1\r\n\r\n");
}

TEST(RequestHead, GetWithoutBodyHasNoContentLines) {
  TElHTTPRequestParams params;
  params.ContentType = "text/xml";
  params.CustomHeaders = {"SOAPAction: requestUPO"};
  EXPECT_EQ(BuildRequestHead("GET", ParseUrl("http://h:81/next"), params, std::nullopt),
            "GET /next HTTP/1.0\r\nHost: h:81\r\nUser-Agent: SecureBlackbox\r\n"
            "Accept-Encoding: gzip, deflate\r\nConnection: keep-alive\r\nSOAPAction: requestUPO\r\n\r\n");
}

}  // namespace
