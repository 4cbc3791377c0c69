// The "requestUPO / Soap" command end to end: its outcome, the generic SOAP client, the
// window's HTTPS client and the local TLS gateway.

#include "app/core/soap_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "app/core/error_display.h"
#include "app/core/upo_form.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/local_gateway_settings.h"
#include "tests/support/parsed_request.h"
#include "tests/support/pressed_form.h"
#include "tests/support/test_gateway.h"

namespace {

using testgw::HttpAnswer;
using testgw::Reaction;

// The reason phrase is a bare X for each status, so the texts expected below can only come from
// the status number.
std::string XmlAnswer(int status, const std::string& body, bool keepAlive = false) {
  return HttpAnswer(status, "X",
                    {"Content-Type: text/xml; charset=utf-8", keepAlive ? "X-Keep: 1" : "Connection: close"},
                    body);
}

// The prefixes are parameters so that a case can bind the same two namespaces to other names.
// Children have to use the prefix passed as nsPrefix, or one the envelope does not declare when a
// parse error is wanted.
std::string Response(const std::string& children, const std::string& envPrefix = "soapenv",
                     const std::string& nsPrefix = "ns") {
  return "<" + envPrefix + ":Envelope xmlns:" + envPrefix +
         "=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:" + nsPrefix +
         "=\"https://bramka.e-deklaracje.mf.gov.pl/xsd\"><" + envPrefix + ":Body><" + nsPrefix +
         ":requestUPOResponse>" + children + "</" + nsPrefix + ":requestUPOResponse></" + envPrefix +
         ":Body></" + envPrefix + ":Envelope>";
}

class SoapCommandTest : public testing::Test {
 protected:
  void SetUp() override { pressed.request.refId = "REF-1"; }

  // One press; what escaped goes through the error display's rules.
  std::optional<std::string> Press(testgw::Reaction reaction) {
    gateway.Enqueue(std::move(reaction));
    pressed.Press(testgw::PressSoap);
    return pressed.ErrorBox();
  }

  // Declared before the form because the form's settings need its URL.
  testgw::TestGateway gateway;
  testgw::PressedForm pressed{testgw::LocalGatewaySettings(gateway.Url())};
};

TEST_F(SoapCommandTest, UpoIsLoadedWheneverPresentWhateverTheStatusSays) {
  // Status 301 together with a UPO: on this road the presence of the document decides, not the
  // number.
  EXPECT_EQ(Press(Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 301, "W trakcie"))),
            std::nullopt);
  EXPECT_TRUE(pressed.UpoReceived());
  EXPECT_EQ(pressed.StatusText(), "301");
  EXPECT_EQ(pressed.StatusOpisText(), "W trakcie");
  std::string shown = pressed.form.XMLDocument1().XML();
  // The document's text has CR LF line ends and a closing line break, the memo has LF and none at
  // the end. Each pass shortens one pair, so the loop ends when no pair is left, and pop_back then
  // removes the final LF.
  for (std::size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.replace(at, 2, "\n");
  shown.pop_back();
  EXPECT_EQ(pressed.MemoText(), shown);
  EXPECT_NE(pressed.MemoText().find("Potwierdzenie"), std::string::npos);
}

TEST_F(SoapCommandTest, RequestIsTheHandBuiltEnvelopeWithItsOwnHeaders) {
  pressed.request.refId = "A&B";
  // The window holds the language both as a position and as text. Both are set to agree here, and
  // the request must carry en.
  pressed.request.language = 1;
  pressed.request.languageText = "en";
  Press(Reaction::Reply(XmlAnswer(200, Response(""))));
  const testgw::ParsedRequest request = testgw::ParseRequest(gateway.Requests().at(0).bytes);
  EXPECT_EQ(request.requestLine, "POST /uslugi/dokumenty/ HTTP/1.0");
  ASSERT_FALSE(request.headers.empty());
  EXPECT_EQ(request.headers.front(),
            (std::pair<std::string, std::string>{"Content-Type", "text/xml; charset=UTF-8"}));
  const auto names = request.HeaderNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "SOAPAction"), names.end());
  EXPECT_EQ(request.Header("SOAPAction"), "requestUPO");
  // Compared as a whole, so the byte order mark in front of the declaration, the order of RefId
  // and language, and the absence of white space between elements are all fixed. The ampersand in
  // A&B must arrive escaped.
  EXPECT_EQ(request.body,
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope "
            "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body "
            "soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><ns:requestUPO "
            "xmlns:ns=\"https://bramka.e-deklaracje.mf.gov.pl/xsd\"><ns:RefId>A&amp;B</ns:RefId>"
            "<ns:language>en</ns:language></ns:requestUPO></soapenv:Body></soapenv:Envelope>");
}

// Here the memo is one string and not a list of lines, so a closing line break counts. An error of
// nullopt means that no box is shown.
struct Shown {
  const char* name;
  std::string answer;
  std::string status;
  std::string statusOpis;
  std::string memo;
  std::optional<std::string> error;
};

class SoapOutcomes : public SoapCommandTest, public testing::WithParamInterface<Shown> {};

TEST_P(SoapOutcomes, WindowShowsWhatTheAnswerHolds) {
  EXPECT_EQ(Press(Reaction::Reply(GetParam().answer)), GetParam().error);
  EXPECT_FALSE(pressed.UpoReceived());
  EXPECT_TRUE(pressed.RequestButtonsEnabled());
  EXPECT_EQ(pressed.StatusText(), GetParam().status);
  EXPECT_EQ(pressed.StatusOpisText(), GetParam().statusOpis);
  EXPECT_EQ(pressed.MemoText(), GetParam().memo);
}

// Without a usable upo the description is copied into the memo. A upo holding only child elements
// counts as none, because only its own text is taken. A missing status gives an empty label, while
// a question mark means the labels were never written. Elements are found by the prefix as
// spelled: the same namespaces under s and x are not recognised. Statuses 500 and 201 end quietly
// with a memo line, whereas 404 and 302 raise an error that reaches the box.
INSTANTIATE_TEST_SUITE_P(
    Answers, SoapOutcomes,
    testing::Values(
        Shown{"NoUpo",
              XmlAnswer(200, Response("<ns:status>300</ns:status><ns:statusOpis>Brak UPO</ns:statusOpis>")),
              "300", "Brak UPO", "Brak UPO", std::nullopt},
        Shown{"EmptyUpoIsNoUpo",
              XmlAnswer(200,
                        Response("<ns:upo/><ns:status>200</ns:status><ns:statusOpis>Brak</ns:statusOpis>")),
              "200", "Brak", "Brak", std::nullopt},
        Shown{"UpoOfChildElementsAloneIsNoUpo",
              XmlAnswer(200, Response("<ns:upo><ns:a>x</ns:a></ns:upo><ns:status>200</ns:status>"
                                      "<ns:statusOpis>Brak</ns:statusOpis>")),
              "200", "Brak", "Brak", std::nullopt},
        Shown{"NoStatus", XmlAnswer(200, Response("<ns:statusOpis>Opis</ns:statusOpis>")), "", "Opis", "Opis",
              std::nullopt},
        Shown{"OtherPrefixes", XmlAnswer(200, Response("<x:status>200</x:status>", "s", "x")), "?", "?", "",
              std::nullopt},
        Shown{"Fault", XmlAnswer(500, testgw::FaultEnvelope("Brak dokumentu")), "?", "?",
              "SOAPClient.HTTPStatusCode=500\n", std::nullopt},
        Shown{"Created", XmlAnswer(201, Response("")), "?", "?", "SOAPClient.HTTPStatusCode=201\n",
              std::nullopt},
        Shown{"NotFound", HttpAnswer(404, "Not Found", {"Connection: close"}, "nope"), "?", "?", "",
              "Unexpected HTTP status code: 404."},
        Shown{"Redirect", HttpAnswer(302, "Found", {"Location: /x", "Connection: close"}, ""), "?", "?", "",
              "Unexpected HTTP status code: 302."}),
    [](const auto& param) { return std::string(param.param.name); });

// Two failures at different depths on one form. A broken reply leaves the labels alone; a broken
// upo is found only after status and description have been written, so 200 and OK stay on show
// next to the error.
TEST_F(SoapCommandTest, ParseErrorsOfTheReplyAndOfTheUpoReachTheErrorDisplay) {
  auto reply = Press(Reaction::Reply(XmlAnswer(200, "<<<")));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->rfind("XML parse error at position ", 0), 0u) << *reply;
  EXPECT_EQ(pressed.StatusText(), "?");
  EXPECT_EQ(pressed.MemoText(), "");

  auto upo = Press(Reaction::Reply(XmlAnswer(
      200, Response("<ns:upo>oops</ns:upo><ns:status>200</ns:status><ns:statusOpis>OK</ns:statusOpis>"))));
  ASSERT_TRUE(upo);
  // The message of the inner document gives its reason, line and source text, separated by CR LF;
  // only the part after the reason is fixed here.
  EXPECT_NE(upo->find("\r\nLine: 1\r\noops"), std::string::npos) << *upo;
  EXPECT_FALSE(pressed.UpoReceived());
  EXPECT_EQ(pressed.StatusText(), "200");
  EXPECT_EQ(pressed.StatusOpisText(), "OK");
  EXPECT_EQ(pressed.MemoText(), "");
}

TEST_F(SoapCommandTest, UndeclaredPrefixIsAParseErrorOfTheReplyAndOfTheUpo) {
  auto reply = Press(Reaction::Reply(XmlAnswer(200, Response("<q:status>200</q:status>"))));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->rfind("XML parse error at position ", 0), 0u) << *reply;
  EXPECT_NE(reply->find("Namespace prefix q on status is not defined"), std::string::npos) << *reply;
  EXPECT_EQ(pressed.StatusText(), "?");

  // The escaped upo is plain text to the reply's parser, so the reply itself is accepted. The
  // undeclared prefix comes to light only when that text is parsed as a document of its own.
  auto upo = Press(Reaction::Reply(XmlAnswer(
      200,
      Response(
          "<ns:upo>&lt;q:UPO/&gt;</ns:upo><ns:status>200</ns:status><ns:statusOpis>OK</ns:statusOpis>"))));
  // The last full stop is not part of the parser's message: the error display adds it because the
  // text ends in a character above the full stop.
  EXPECT_EQ(upo, "Namespace prefix q on UPO is not defined\r\nLine: 1\r\n<q:UPO/>.");
  EXPECT_FALSE(pressed.UpoReceived());
  EXPECT_EQ(pressed.StatusText(), "200");
}

TEST_F(SoapCommandTest, PressesShareTheWindowsConnectionWhileTheGatewayKeepsIt) {
  // Built without the Connection: close header that XmlAnswer sends by default, since that header
  // would end the connection after each answer.
  const std::string answer = HttpAnswer(200, "OK", {"Content-Type: text/xml; charset=utf-8"},
                                        Response("<ns:status>300</ns:status>"));
  for (int i = 0; i < 3; ++i) Press(Reaction::Reply(answer, true));
  EXPECT_EQ(gateway.Requests().size(), 3u);
  // Three requests over one handshake show that the connection belongs to the form and outlives a
  // single press.
  EXPECT_EQ(gateway.CompletedHandshakes(), 1);
}

// The certificate is for another host, so the client gives up during the handshake and no request
// is recorded. The message ends in a parenthesis and therefore gets no full stop.
TEST(SoapCommand, RefusedCertificateEndsInConnectionLost) {
  testgw::TestGateway gateway{testgw::GatewayOptions{testgw::ServerCertificate::WrongHost}};
  testgw::PressedForm pressed{testgw::LocalGatewaySettings(gateway.Url())};
  pressed.Press(testgw::PressSoap);
  ASSERT_TRUE(pressed.last.failure.has_value()) << "no error";
  EXPECT_EQ(pressed.ErrorBox(), "Connection lost (error code is 100353)");
  EXPECT_TRUE(gateway.Requests().empty());
  EXPECT_EQ(pressed.StatusText(), "?");
}

}  // namespace
