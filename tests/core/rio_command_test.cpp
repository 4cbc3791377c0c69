// The "requestUPO / RIO" command end to end: its outcome, the typed proxy, its transport, and the
// local TLS gateway.

#include "app/core/rio_command.h"

#include <gtest/gtest.h>

#include <ostream>

#include "app/core/upo_form.h"
#include "gateway/contract/gate_service.h"
#include "gateway/typed_proxy/gate_proxy.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/local_gateway_settings.h"
#include "tests/support/pressed_form.h"
#include "tests/support/test_gateway.h"

namespace {

using testgw::HttpAnswer;
using testgw::Reaction;

// What the log holds once the call is about to be made. The fourth line carries the reference
// number, so an expectation built on this list holds only for a press with REF-1, which the
// fixture sets.
const std::vector<std::string> kLogUpToCall = {"#1 - \"requestUPO.Create\"", "#2 - Get_eUPO()",
                                               "#3 - before: gate.requestUPO(req)", "#4 Zadano : REF-1",
                                               "#5 \"gate.requestUPO(req)\""};

// Works on a copy, so the shared list stays as it is between cases. LogThen({}) means that the
// call added nothing to the log.
std::vector<std::string> LogThen(std::initializer_list<std::string> more) {
  std::vector<std::string> lines = kLogUpToCall;
  lines.insert(lines.end(), more);
  return lines;
}

// Each status other than 200 gets the reason phrase of a 500, so a case that depends on another
// phrase, such as the 404 one, builds its answer with HttpAnswer directly.
std::string XmlAnswer(int status, const std::string& body) {
  return HttpAnswer(status, status == 200 ? "OK" : "Internal Server Error",
                    {"Content-Type: text/xml; charset=utf-8", "Connection: close"}, body);
}

// Declares the prefixes soapenv and ns and no others. Cases that write q: rely on this to be
// namespace errors, and those that use ns: need it to be valid. With empty content the body holds
// no response element.
std::string Envelope(const std::string& bodyContent) {
  return "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:ns=\"https://bramka.e-deklaracje.mf.gov.pl/xsd\"><soapenv:Body>" +
         bodyContent + "</soapenv:Body></soapenv:Envelope>";
}

// A status-200 answer whose `upo` element is given as it stands (or left out when empty).
std::string UpoReadyAnswer(const std::string& upoElement) {
  // The status is fixed at 200 so that only the upo element decides whether the document is
  // received.
  return XmlAnswer(200, Envelope("<ns:requestUPOResponse>" + upoElement +
                                 "<ns:status>200</ns:status><ns:statusOpis>OK</ns:statusOpis>"
                                 "</ns:requestUPOResponse>"));
}

class RioCommandTest : public testing::Test {
 protected:
  // Registration has to come before the first press. REF-1 is the number that the expected log
  // repeats in its fourth line.
  void SetUp() override {
    gate::RegisterGateService();
    pressed.request.refId = "REF-1";
  }

  // The answer is queued first, because the press makes its call at once and the tests read the
  // window as soon as it returns.
  void Press(testgw::Reaction reaction) {
    gateway.Enqueue(std::move(reaction));
    pressed.Press(testgw::PressRio);
  }

  // The form's settings are built from this gateway's URL, so it has to be declared first; it is
  // also destroyed last.
  testgw::TestGateway gateway;
  testgw::PressedForm pressed{testgw::LocalGatewaySettings(gateway.Url())};
};

struct Carrier {
  const char* name;
  testgw::UpoCarrier carrier;
};
void PrintTo(const Carrier& entry, std::ostream* out) { *out << entry.name; }

// The same UPO travels once in a CDATA section and once as escaped text. Both are plain character
// data to an XML parser, so the window must end up the same.
class RioUpoCarrier : public RioCommandTest, public testing::WithParamInterface<Carrier> {};

TEST_P(RioUpoCarrier, StatusTwoHundredLoadsTheUpoAndShowsItsText) {
  const std::string upo = testgw::SampleUpo();
  Press(Reaction::Reply(testgw::RequestUpoHttpAnswer(upo, 200, "Dokument przyjęty", GetParam().carrier)));
  EXPECT_TRUE(pressed.UpoReceived());
  EXPECT_EQ(pressed.StatusText(), "200");
  EXPECT_EQ(pressed.StatusOpisText(), "Dokument przyjęty");
  // rfind with position 0 can match only at the start, so this checks that the memo begins with
  // the XML declaration.
  EXPECT_EQ(pressed.MemoText().rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_NE(pressed.MemoText().find("Potwierdzenie"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Carriers, RioUpoCarrier,
                         testing::Values(Carrier{"Cdata", testgw::UpoCarrier::Cdata},
                                         Carrier{"EscapedText", testgw::UpoCarrier::EscapedText}),
                         [](const auto& param) { return std::string(param.param.name); });

// Pairs a position in the language list with the element the request must carry for it.
struct LanguageCase {
  const char* name;
  int position;
  const char* element;  // none: the request carries no language at all
};
void PrintTo(const LanguageCase& entry, std::ostream* out) { *out << entry.name; }

class RioLanguage : public RioCommandTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(RioLanguage, RequestCarriesTheReferenceNumberAndTheLanguageByPosition) {
  pressed.request.language = GetParam().position;
  // Holds two characters that XML text must escape and one letter of two bytes, so a single
  // request checks the escaping and the UTF-8 together.
  pressed.request.refId = "A&B<ż>";
  // The answer has no upo and only has to end the call cleanly; the assertions are about what was
  // sent.
  Press(Reaction::Reply(XmlAnswer(200, Envelope("<ns:requestUPOResponse><ns:status>300</ns:status>"
                                                "</ns:requestUPOResponse>"))));
  const std::string request = gateway.Requests().back().bytes;
  EXPECT_NE(request.find("<refId>A&amp;B&lt;ż&gt;</refId>"), std::string::npos) << request;
  // Position 7 matches no language. The command then leaves the element out altogether, instead of
  // sending it empty or falling back to the first language.
  if (GetParam().element != nullptr) {
    EXPECT_NE(request.find(GetParam().element), std::string::npos) << request;
  } else {
    EXPECT_EQ(request.find("<language>"), std::string::npos) << request;
  }
  // This road sends the action in quotes and with the urn: prefix, unlike the Soap command, whose
  // header is the bare word requestUPO.
  EXPECT_NE(request.find("SOAPAction: \"urn:requestUPO\"\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Positions, RioLanguage,
                         testing::Values(LanguageCase{"Polish", 0, "<language>pl</language>"},
                                         LanguageCase{"English", 1, "<language>en</language>"},
                                         LanguageCase{"German", 2, "<language>de</language>"},
                                         LanguageCase{"OutsideTheList", 7, nullptr}),
                         [](const auto& param) { return std::string(param.param.name); });

// One answer and the window it must leave. In the memo lines %URL% stands for the gateway's
// address, which exists only once the fixture has been built.
struct Outcome {
  const char* name;
  testgw::Reaction reaction;
  std::string status;
  std::string statusOpis;
  std::vector<std::string> memo;
};

class RioOutcomes : public RioCommandTest, public testing::WithParamInterface<Outcome> {};

TEST_P(RioOutcomes, EachAnswerLeavesTheWindowReadyWithItsLog) {
  Press(GetParam().reaction);
  EXPECT_FALSE(pressed.UpoReceived());
  EXPECT_TRUE(pressed.RequestButtonsEnabled());
  EXPECT_EQ(pressed.StatusText(), GetParam().status);
  EXPECT_EQ(pressed.StatusOpisText(), GetParam().statusOpis);
  std::vector<std::string> expected = GetParam().memo;
  for (auto& line : expected) {
    // Five is the length of the %URL% mark. Only the first mark in a line is replaced, so a line
    // may hold no more than one.
    if (auto at = line.find("%URL%"); at != std::string::npos) line.replace(at, 5, gateway.Url());
  }
  EXPECT_EQ(pressed.MemoLines(), expected);
}

// A question mark as status means that no answer object was read, so both labels keep their
// starting text; an answer without a status element gives 0 and an empty description instead. With
// status 200, an upo that is missing, nil, empty, blank or unparsable ends in the same two lines,
// the second being the description. Parser failures log the reason, the line number and the source
// text, which for the envelope is cut after 40 characters. A body without a response element gets
// the #99 line and no error heading.
INSTANTIATE_TEST_SUITE_P(
    Answers, RioOutcomes,
    testing::Values(
        Outcome{"OtherStatus",
                Reaction::Reply(XmlAnswer(200, Envelope("<ns:requestUPOResponse><ns:status>301</ns:status>"
                                                        "<ns:statusOpis>W trakcie</ns:statusOpis>"
                                                        "</ns:requestUPOResponse>"))),
                "301", "W trakcie", LogThen({})},
        Outcome{"UpoNotXml",
                Reaction::Reply(
                    XmlAnswer(200, Envelope("<ns:requestUPOResponse><ns:upo>not xml</ns:upo>"
                                            "<ns:status>200</ns:status><ns:statusOpis>OK</ns:statusOpis>"
                                            "</ns:requestUPOResponse>"))),
                "200", "OK", LogThen({"Brak informacji dodatkowytch", "OK"})},
        Outcome{"UpoMissing", Reaction::Reply(UpoReadyAnswer("")), "200", "OK",
                LogThen({"Brak informacji dodatkowytch", "OK"})},
        Outcome{"UpoNil",
                Reaction::Reply(UpoReadyAnswer(
                    "<ns:upo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"/>")),
                "200", "OK", LogThen({"Brak informacji dodatkowytch", "OK"})},
        Outcome{"UpoEmptyElement", Reaction::Reply(UpoReadyAnswer("<ns:upo></ns:upo>")), "200", "OK",
                LogThen({"Brak informacji dodatkowytch", "OK"})},
        Outcome{"UpoBlanksOnly", Reaction::Reply(UpoReadyAnswer("<ns:upo> \r\n\t </ns:upo>")), "200", "OK",
                LogThen({"Brak informacji dodatkowytch", "OK"})},
        Outcome{"UpoWithUndeclaredPrefix",
                Reaction::Reply(UpoReadyAnswer("<ns:upo>&lt;q:Potwierdzenie/&gt;</ns:upo>")), "200", "OK",
                LogThen({"Brak informacji dodatkowytch", "OK"})},
        Outcome{"AnswerWithUndeclaredPrefix",
                Reaction::Reply(XmlAnswer(200, Envelope("<q:requestUPOResponse/>"))), "?", "?",
                LogThen({"Obiekt zwrócił komunikat błędu:",
                         "Namespace prefix q on requestUPOResponse is not defined", "Line: 1",
                         "<soapenv:Envelope xmlns:soapenv=\"http://"})},
        Outcome{"NoStatusElement", Reaction::Reply(XmlAnswer(200, Envelope("<ns:requestUPOResponse/>"))), "0",
                "", LogThen({})},
        Outcome{"Fault", Reaction::Reply(XmlAnswer(500, testgw::FaultEnvelope("Brak dokumentu"))), "?", "?",
                LogThen({"Obiekt zwrócił komunikat błędu:", "Brak dokumentu"})},
        Outcome{"NoResponseElement", Reaction::Reply(XmlAnswer(200, Envelope(""))), "?", "?",
                LogThen({"#99 - Błąd odebrania potwierdzenia ..."})},
        Outcome{
            "NotXml", Reaction::Reply(XmlAnswer(200, "<<<")), "?", "?",
            LogThen({"Obiekt zwrócił komunikat błędu:", "StartTag: invalid element name", "Line: 1", "<<<"})},
        Outcome{
            "HtmlAnswer",
            Reaction::Reply(HttpAnswer(200, "OK", {"Content-Type: text/html", "Connection: close"}, "<p/>")),
            "?", "?",
            LogThen(
                {"Obiekt zwrócił komunikat błędu:",
                 "Received content of invalid Content-Type setting: text/html - SOAP expects \"text/xml\""})},
        Outcome{"NotFound",
                Reaction::Reply(HttpAnswer(404, "Not Found", {"Content-Type: text/html", "Connection: close"},
                                           "")),
                "?", "?", LogThen({"Obiekt zwrócił komunikat błędu:", "Not Found (404) - '%URL%'"})}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(RioCommandTest, EmptyUpoLeavesTheDocumentAsItWas) {
  Press(Reaction::Reply(UpoReadyAnswer("<ns:upo/>")));
  EXPECT_FALSE(pressed.UpoReceived());
  // The document was never loaded in this test, so an empty upo must not activate it.
  EXPECT_FALSE(pressed.form.XMLDocument1().Active());
}

// The ns prefix is declared on the envelope, outside the part that is loaded. The declaration
// therefore has to be carried over to Potwierdzenie, as the expected text shows; without it the
// extracted document would use an undeclared prefix.
TEST_F(RioCommandTest, UpoAsChildElementsUsingTheEnvelopesPrefixLoadsOnItsOwn) {
  Press(Reaction::Reply(UpoReadyAnswer(
      "<ns:upo><ns:Potwierdzenie><ns:NumerReferencyjny>REF-1</ns:NumerReferencyjny></ns:Potwierdzenie>"
      "</ns:upo>")));
  ASSERT_TRUE(pressed.UpoReceived()) << pressed.MemoText();
  EXPECT_EQ(pressed.MemoText(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ns:Potwierdzenie "
            "xmlns:ns=\"https://bramka.e-deklaracje.mf.gov.pl/xsd\"><ns:NumerReferencyjny>REF-1"
            "</ns:NumerReferencyjny></ns:Potwierdzenie>");
}

// Two presses on one form: the first loads a document, the second gets a fault. The received flag
// and the buttons follow the latest press, while the loaded document outlives the failure.
TEST_F(RioCommandTest, FailuresAfterAReceivedUpoKeepTheDocumentUntilTheNextLoad) {
  const std::string upo = testgw::SampleUpo();
  Press(Reaction::Reply(testgw::RequestUpoHttpAnswer(upo, 200, "OK")));
  ASSERT_TRUE(pressed.UpoReceived());
  // A received UPO turns the request buttons off. The second press below still runs, since it
  // calls the command without asking the buttons.
  EXPECT_FALSE(pressed.RequestButtonsEnabled());
  // Taken before the failing press, so that the comparison at the end shows the document unchanged
  // and not merely still active.
  const std::string shown = pressed.form.XMLDocument1().XML();
  Press(Reaction::Reply(XmlAnswer(500, testgw::FaultEnvelope("Serwer zajęty"))));
  EXPECT_FALSE(pressed.UpoReceived());
  EXPECT_TRUE(pressed.RequestButtonsEnabled());
  EXPECT_TRUE(pressed.form.XMLDocument1().Active());
  EXPECT_EQ(pressed.form.XMLDocument1().XML(), shown);
}

TEST(RioCommand, UnreachableGatewayLogsTheTransportErrorWithUrlAndAction) {
  gate::RegisterGateService();
  std::string url;
  {
    // Lives only inside this block. Its destructor frees the port, so the URL copied out is well
    // formed but has nobody listening.
    testgw::TestGateway closed;  // a port that was just free again
    url = closed.Url();
  }
  testgw::PressedForm pressed{testgw::LocalGatewaySettings(url)};
  pressed.request.refId = "REF-1";
  pressed.Press(testgw::PressRio);
  // Five lines up to the call, then the heading and the transport error. It is an ASSERT because
  // the indexes 5 and 6 below would be out of range in a shorter log.
  ASSERT_EQ(pressed.MemoLines().size(), 7u);
  EXPECT_EQ(pressed.MemoLines()[5], "Obiekt zwrócił komunikat błędu:");
  const std::string message = pressed.MemoLines()[6];
  // Only the URL and action part is compared, since the text in front of it comes from the failed
  // connection and is not fixed here.
  EXPECT_NE(message.find(" - URL:" + url + " - SOAPAction:urn:requestUPO"), std::string::npos) << message;
}

// The scheme is refused while the proxy is being made, so the log stops after its second line and
// goes on with the Get_eUPO() error; the lines from #3 on, which belong to the call, never appear.
TEST(RioCommand, RefusedUrlIsLoggedAtTheProxyStep) {
  gate::RegisterGateService();
  testgw::PressedForm pressed{testgw::LocalGatewaySettings("ftp://example/")};
  pressed.Press(testgw::PressRio);
  EXPECT_EQ(
      pressed.MemoLines(),
      (std::vector<std::string>{"#1 - \"requestUPO.Create\"", "#2 - Get_eUPO()", "Błąd Get_eUPO()",
                                "Invalid url 'ftp://example/' - only supports 'http' and 'https' schemes"}));
}

// Records what the command tells while it runs.
class RecordedProgress final : public app::RequestProgress {
 public:
  // Both callbacks write to one list under different prefixes, so a test can check the order
  // between log lines and notices, which the memo alone cannot show.
  void Logged(const std::string& line) override { events.push_back("log " + line); }
  void ProxyNotMade(const std::string& notice) override { events.push_back("notice " + notice); }
  std::vector<std::string> events;
};

TEST_F(RioCommandTest, ProxyObjectThatCannotBeMadeIsShownAndTheGatewayLoggedInactive) {
  app::FormSettings settings = testgw::LocalGatewaySettings(gateway.Url());
  // Nothing in the product refuses a proxy its transport on purpose; only a factory can.
  settings.typedTransport = [] { return std::unique_ptr<gate::SoapTransport>(); };
  // A second form on the same gateway: the fixture's own form was built with working settings, and
  // the factory has to be in the settings before the form is made.
  testgw::PressedForm withoutTransport(settings);
  RecordedProgress progress;
  // Calls the command directly instead of through Press, so that the recorder can be passed in.
  // The outcome goes into last, which is read below.
  withoutTransport.last = app::RequestUpoRio(withoutTransport.form, withoutTransport.request, progress);
  // The notice comes before the log says the gateway is inactive.
  EXPECT_EQ(progress.events,
            (std::vector<std::string>{"log #1 - \"requestUPO.Create\"", "log #2 - Get_eUPO()",
                                      "notice eGATE - Create\rThe proxy has no HTTP transport",
                                      "log GateUPO : Bramka nieaktywna"}));
  const app::RequestOutcome& outcome = withoutTransport.last;
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(outcome.failure->kind, app::RequestFailure::Kind::kProxyNotMade);
  EXPECT_EQ(outcome.failure->text, "eGATE - Create\rThe proxy has no HTTP transport");
  // Two lines were logged before the notice, and the inactive line comes after it. The number
  // therefore marks where the notice belongs in a memo of three lines.
  EXPECT_EQ(outcome.failure->logLinesBefore, 2u);
  EXPECT_FALSE(outcome.askAgain);
  EXPECT_EQ(withoutTransport.MemoLines(),
            (std::vector<std::string>{"#1 - \"requestUPO.Create\"", "#2 - Get_eUPO()",
                                      "GateUPO : Bramka nieaktywna"}));
  EXPECT_FALSE(withoutTransport.UpoReceived());
  EXPECT_TRUE(withoutTransport.RequestButtonsEnabled());
  EXPECT_EQ(withoutTransport.StatusText(), "?");
  EXPECT_EQ(withoutTransport.StatusOpisText(), "?");
  // Without a transport the command ends before it reaches the network.
  EXPECT_EQ(gateway.Connections(), 0);
}

}  // namespace
