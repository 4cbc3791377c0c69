/*
 * Table-driven checks of how a URL is split up and how a reference is joined to a base URL. Each
 * row sends its input through ParseUrl and compares the Host header, request target, port and TLS
 * flag, or hands the parsed base on to ResolveReference and compares the resulting string. Refused
 * input is told apart by exception type: an unsupported scheme raises an error that carries a code
 * and the scheme's name, an unusable host or port raises another. The cases share no state, so
 * rows can be added in any order.
 */
#include <gtest/gtest.h>

#include "gateway/base/errors.h"
#include "gateway/https/https_url.h"

namespace {

using gate::https::HttpsUrl;
using gate::https::ParseUrl;
using gate::https::ResolveReference;

struct UrlCase {
  const char* url;
  const char* hostHeader;
  const char* target;
  std::uint16_t port;
  bool tls;
};

class UrlParts : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlParts, HostHeaderTargetPortAndTls) {
  const UrlCase& c = GetParam();
  HttpsUrl url = ParseUrl(c.url);
  EXPECT_EQ(url.HostHeader(), c.hostHeader);
  EXPECT_EQ(url.Target(), c.target);
  EXPECT_EQ(url.port, c.port);
  EXPECT_EQ(url.tls, c.tls);
}

// The Host header shows the port when it differs from the scheme's default, so 443 is dropped for
// https but kept for http. Spaces become %20 in path and query, an existing %41 stays as written,
// and user name, password and fragment appear in neither string.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlParts,
    testing::Values(
        UrlCase{"https://gw.example/uslugi/dokumenty/", "gw.example", "/uslugi/dokumenty/", 443, true},
        UrlCase{"HTTPS://gw.example", "gw.example", "/", 443, true},
        UrlCase{"https://gw.example:8443/a?x=1 2#frag", "gw.example:8443", "/a?x=1%202", 8443, true},
        UrlCase{"https://gw.example:443/a b/c", "gw.example", "/a%20b/c", 443, true},
        UrlCase{"http://gw.example:443/", "gw.example:443", "/", 443, false},
        UrlCase{"http://gw.example/p%41th", "gw.example", "/p%41th", 80, false},
        UrlCase{"https://user:pw@gw.example/x", "gw.example", "/x", 443, true},
        UrlCase{"https://[::1]:9000/x", "[::1]:9000", "/x", 9000, true},
        UrlCase{"wss://gw.example?q", "gw.example", "/?q", 443, true},
        UrlCase{"ws://gw.example", "gw.example", "/", 80, false}));

TEST(Url, OtherSchemesAreRefusedWithTheirName) {
  for (const char* url : {"ftp://gw.example/x", "file:///etc/passwd", "gw.example/x"}) {
    try {
      ParseUrl(url);
      FAIL() << url;
    } catch (const gate::EElHTTPSClientError& e) {
      std::string scheme = std::string(url).substr(0, std::string(url).find(':'));
      // Without a colon, find gives npos and substr returns the entire URL, so the name is
      // cleared: "gw.example/x" is reported with empty parentheses.
      if (std::string(url).find(':') == std::string::npos) scheme.clear();
      EXPECT_EQ(e.Message(),
                "Unsupported protocol name (" + scheme + ") specified in URL (error code is 100355)");
      EXPECT_EQ(e.ErrorCode(), 100355);
    }
  }
}

TEST(Url, NoHostOrBadPortCannotBeConnected) {
  for (const char* url :
       {"https:///x", "https://gw.example:0/", "https://gw.example:70000/", "https://gw.example:8a/"}) {
    EXPECT_THROW(ParseUrl(url), gate::EElHTTPSConnectionShutdownError) << url;
  }
}

struct ResolveCase {
  const char* base;
  const char* reference;
  const char* expected;
};

class Resolve : public testing::TestWithParam<ResolveCase> {};

TEST_P(Resolve, AgainstTheCurrentUrl) {
  const ResolveCase& c = GetParam();
  EXPECT_EQ(ResolveReference(ParseUrl(c.base), c.reference), c.expected);
}

// A last segment without a slash is replaced ("/x/y" plus "z" gives "/x/z"), while "/x/y/" counts
// as a directory that "../" leaves. "//b.example/z" takes the scheme from the base but not its
// port 8443, and "?new" keeps the path and swaps the query.
INSTANTIATE_TEST_SUITE_P(
    Table, Resolve,
    testing::Values(ResolveCase{"https://a.example/x/y?q", "https://b.example:1/z", "https://b.example:1/z"},
                    ResolveCase{"https://a.example:8443/x/y", "//b.example/z", "https://b.example/z"},
                    ResolveCase{"https://a.example:8443/x/y", "/z?k=v#f", "https://a.example:8443/z?k=v"},
                    ResolveCase{"https://a.example/x/y", "z", "https://a.example/x/z"},
                    ResolveCase{"https://a.example/x/y/", "../z", "https://a.example/x/z"},
                    ResolveCase{"https://a.example/x/y", "./z/./w", "https://a.example/x/z/w"},
                    ResolveCase{"https://a.example/x/y?old", "?new", "https://a.example/x/y?new"},
                    ResolveCase{"http://[::1]:81/x", "/y", "http://[::1]:81/y"}));

}  // namespace
