#include <gtest/gtest.h>

#include "gateway/base/errors.h"
#include "gateway/soap_https/https_url.h"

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

INSTANTIATE_TEST_SUITE_P(
    Table, UrlParts,
    testing::Values(
        UrlCase{"https://gw.example/uslugi/dokumenty/", "gw.example", "/uslugi/dokumenty/", 443, true},
        UrlCase{"HTTPS://gw.example", "gw.example", "/", 443, true},
        UrlCase{"https://gw.example:8443/a?x=1 2#frag", "gw.example:8443", "/a?x=1%202", 8443, true},
        UrlCase{"https://gw.example:443/a b/c", "gw.example", "/a%20b/c", 443, true},
        UrlCase{"http://gw.example:443/", "gw.example:443", "/", 443, false},
        UrlCase{"http://gw.example/p%41th", "gw.example", "/p%41th", 80, false},
        UrlCase{"https://[::1]:9000/x", "[::1]:9000", "/x", 9000, true},
        UrlCase{"wss://gw.example?q", "gw.example", "/?q", 443, true},
        UrlCase{"ws://gw.example", "gw.example", "/", 80, false}));

struct SchemeCase {
  const char* name;
  const char* url;
  const char* scheme;  // as the message names it
};

class OtherScheme : public testing::TestWithParam<SchemeCase> {};

TEST_P(OtherScheme, IsRefusedWithItsName) {
  try {
    ParseUrl(GetParam().url);
    FAIL() << "accepted";
  } catch (const gate::EElHTTPSClientError& e) {
    EXPECT_EQ(e.Message(), std::string("Unsupported protocol name (") + GetParam().scheme +
                               ") specified in URL (error code is 100355)");
    EXPECT_EQ(e.ErrorCode(), 100355);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OtherScheme,
                         testing::Values(SchemeCase{"Ftp", "ftp://gw.example/x", "ftp"},
                                         SchemeCase{"File", "file:///etc/passwd", "file"},
                                         SchemeCase{"None", "gw.example/x", ""}),
                         [](const testing::TestParamInfo<SchemeCase>& tested) { return tested.param.name; });

struct RefusedUrlCase {
  const char* name;
  std::string url;
  std::string message;
};

const std::string kCredentialsRefused =
    "A user name or password in the URL is not supported (error code is 100355)";
const std::string kControlRefused = "A control character in the URL is not supported (error code is 100355)";

class RefusedUrl : public testing::TestWithParam<RefusedUrlCase> {};

TEST_P(RefusedUrl, BeforeAnythingIsSentAndWithoutRepeatingIt) {
  try {
    ParseUrl(GetParam().url);
    FAIL();
  } catch (const gate::EElHTTPSClientError& e) {
    EXPECT_EQ(e.Message(), GetParam().message);
    EXPECT_EQ(e.ErrorCode(), 100355);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedUrl,
    testing::Values(
        RefusedUrlCase{"UserAndPassword", "https://user:secret@gw.example/x", kCredentialsRefused},
        RefusedUrlCase{"UserOnly", "https://user@gw.example/x", kCredentialsRefused},
        RefusedUrlCase{"PasswordOnly", "https://:secret@gw.example:8443/x", kCredentialsRefused},
        RefusedUrlCase{"EmptyUserInformation", "https://@gw.example/x", kCredentialsRefused},
        RefusedUrlCase{"LineBreakInPath", "https://gw.example/a\r\nHost: evil", kControlRefused},
        RefusedUrlCase{"NulInQuery", std::string("https://gw.example/a?x=\0y", 25), kControlRefused},
        RefusedUrlCase{"TabInHost", "https://gw.exa\tmple/", kControlRefused},
        RefusedUrlCase{"DeleteInFragment", "https://gw.example/a#\x7f", kControlRefused}),
    [](const testing::TestParamInfo<RefusedUrlCase>& tested) { return tested.param.name; });

struct UnconnectableCase {
  const char* name;
  const char* url;
};

class Unconnectable : public testing::TestWithParam<UnconnectableCase> {};

TEST_P(Unconnectable, NoHostOrBadPortIsALostConnection) {
  EXPECT_THROW(ParseUrl(GetParam().url), gate::EElHTTPSConnectionShutdownError);
}

INSTANTIATE_TEST_SUITE_P(Table, Unconnectable,
                         testing::Values(UnconnectableCase{"NoHost", "https:///x"},
                                         UnconnectableCase{"PortZero", "https://gw.example:0/"},
                                         UnconnectableCase{"PortTooLarge", "https://gw.example:70000/"},
                                         UnconnectableCase{"PortNotANumber", "https://gw.example:8a/"}),
                         [](const testing::TestParamInfo<UnconnectableCase>& tested) {
                           return tested.param.name;
                         });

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

struct RedirectionCase {
  const char* name;
  const char* base;
  std::string location;
  std::string refusal;  // the message, or empty when the redirection is followed
  std::string target;   // with no refusal: the request target that goes out
};

class Redirection : public testing::TestWithParam<RedirectionCase> {};

TEST_P(Redirection, IsFollowedOnlyWhereItStaysSafe) {
  const RedirectionCase& c = GetParam();
  try {
    HttpsUrl next = gate::https::ParseRedirection(ParseUrl(c.base), c.location);
    EXPECT_EQ(c.refusal, "");
    EXPECT_EQ(next.Target(), c.target);
  } catch (const gate::EElHTTPSClientError& e) {
    EXPECT_EQ(e.Message(), c.refusal);
    EXPECT_EQ(e.ErrorCode(), 100355);
  }
}

const std::string kNotHttps = "Redirection to a non-https URL refused (error code is 100355)";
const std::string kControl =
    "Redirection to a URL holding a control character refused (error code is 100355)";

INSTANTIATE_TEST_SUITE_P(
    Table, Redirection,
    testing::Values(
        RedirectionCase{"HttpsToHttp", "https://a.example/x", "http://a.example/y", kNotHttps, ""},
        RedirectionCase{"HttpsToHttpUpperCase", "https://a.example/x", "HTTP://a.example/y", kNotHttps, ""},
        RedirectionCase{"HttpsToFtp", "https://a.example/x", "ftp://a.example/y", kNotHttps, ""},
        RedirectionCase{"HttpsToWss", "https://a.example/x", "wss://a.example/y", kNotHttps, ""},
        RedirectionCase{"CarriageReturnLineFeed", "https://a.example/x", "/y\r\nHost: evil", kControl, ""},
        RedirectionCase{"LoneCarriageReturn", "https://a.example/x", "/y\r", kControl, ""},
        RedirectionCase{"Nul", "https://a.example/x", std::string("/y\0z", 4), kControl, ""},
        RedirectionCase{"Tab", "https://a.example/x", "/y\tz", kControl, ""},
        RedirectionCase{"Delete", "https://a.example/x", "/y\x7f", kControl, ""},
        RedirectionCase{"ControlInDroppedFragment", "https://a.example/x", "/y#\x1b", kControl, ""},
        RedirectionCase{"Credentials", "https://a.example/x", "https://u:secret@a.example/y",
                        kCredentialsRefused, ""},
        RedirectionCase{"CredentialsWithoutScheme", "https://a.example/x", "//u:secret@b.example/y",
                        kCredentialsRefused, ""},
        RedirectionCase{"BlanksGoOutEscaped", "https://a.example/x", "/y z?q r", "", "/y%20z?q%20r"},
        RedirectionCase{"HttpsToHttps", "https://a.example/x", "https://b.example/y", "", "/y"},
        RedirectionCase{"HttpToHttp", "http://a.example/x", "http://b.example/y", "", "/y"},
        RedirectionCase{"HttpToHttps", "http://a.example/x", "https://b.example/y", "", "/y"}),
    [](const testing::TestParamInfo<RedirectionCase>& tested) { return tested.param.name; });

}  // namespace
