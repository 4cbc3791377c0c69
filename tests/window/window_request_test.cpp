// The request buttons pressed in the window, against the local TLS gateway, and the application's
// error display around the handlers.

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>
#if __has_include(<qpa/qwindowsysteminterface.h>)
#include <qpa/qwindowsysteminterface.h>
#endif

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/core/error_display.h"
#include "app/window/application_error_display.h"
#include "foundation/exception.h"
#include "gateway/base/errors.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/test_gateway.h"
#include "tests/window/window_fixture.h"

namespace windowtest {
namespace {

// Presses the window's request buttons and checks the fields, memo, buttons and error boxes
// afterwards, with local gateways playing back the queued answers in order. A press test queues
// its answers, builds the window on the gateways' URLs and fills in the controls it needs before
// it clicks. Failures take two routes: Button_Rio writes them to the memo's log, while those of
// Button_Soap reach errorBoxes_. The last part needs no gateway and hands throwing handlers
// straight to ApplicationErrorDisplay::Run.
constexpr const char* kRefId = "a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6";
constexpr const char* kReceivedOpis = "Przetwarzanie dokumentu zakończone poprawnie, pobierz UPO";

class RioPressTest : public WindowTest {
 protected:
  // Separate URLs let a test tell by the request counts which gateway was called; a test that does
  // not care passes the same URL twice. The trust file is the root of the test certificates, which
  // the TLS connection to a local gateway needs.
  app::FormSettings Settings(const std::string& productionUrl, const std::string& testUrl) {
    app::FormSettings settings;
    settings.productionUrl = productionUrl;
    settings.testUrl = testUrl;
    settings.trustFile = testgw::TestPki::Get().rootCaFile;
    return settings;
  }

  QString Memo() { return Child<QPlainTextEdit>("Memo1").toPlainText(); }
  QString Status() { return Child<QLineEdit>("ed_Status").text(); }
  QString StatusOpis() { return Child<QLineEdit>("ed_StatusOpis").text(); }
  bool Enabled(const char* name) { return Child<QPushButton>(name).isEnabled(); }
  void Click(const char* name) { Child<QPushButton>(name).click(); }

  // The expected memo comes from the loaded document, so no XML layout is fixed here. Line breaks
  // become LF, as toPlainText gives them, and one final break is dropped: "a\r\nb\r\n" is expected
  // as "a\nb".
  QString DocumentAsMemo() {
    QString text = QString::fromStdString(window_->Form().XMLDocument1().XML());
    text.replace("\r\n", "\n");
    if (text.endsWith('\n')) text.chop(1);
    return text;
  }

  // The log lines of a call that got as far as the gateway.
  static QString LogUpToTheCall(const std::string& refId) {
    // The text ends with a line break so that a caller can append the error lines directly. An
    // empty refId still leaves the space after "Zadano :".
    return QString::fromStdString(
        "#1 - \"requestUPO.Create\"\n#2 - Get_eUPO()\n"
        "#3 - before: gate.requestUPO(req)\n#4 Zadano : " +
        refId + "\n#5 \"gate.requestUPO(req)\"\n");
  }
};

TEST_F(RioPressTest, ReceivesTheUpoThenStartsAgainThenLogsAFaultFromTheOtherGateway) {
  testgw::TestGateway production;
  testgw::TestGateway test;
  production.Enqueue(testgw::Reaction::Reply(
      testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, kReceivedOpis, testgw::UpoCarrier::Cdata)));
  test.Enqueue(testgw::Reaction::Reply(
      testgw::HttpAnswer(500, "Internal Server Error", {"Content-Type: text/xml; charset=utf-8"},
                         testgw::FaultEnvelope("Brak dokumentu o podanym numerze"))));
  MakeWindow(Settings(production.Url(), test.Url())).show();
  // The reference number and language are set before the click, because the request is built from
  // the controls as they stand then.
  Child<QLineEdit>("idx").setText(kRefId);
  Child<QComboBox>("language").setCurrentIndex(1);

  Click("Button_Rio");

  // A fatal check, since the next line reads element 0 and an empty list would be read out of
  // bounds.
  ASSERT_EQ(production.Requests().size(), 1u);
  const std::string request = production.Requests()[0].bytes;
  EXPECT_NE(request.find(kRefId), std::string::npos);
  // Index 1 of the language list has to arrive as "en"; the angle brackets match a whole element
  // text whatever its tag is called.
  EXPECT_NE(request.find(">en<"), std::string::npos);
  EXPECT_EQ(Status(), "200");
  EXPECT_EQ(StatusOpis(), kReceivedOpis);
  // Full equality also rules out log lines of the call: after a success the memo holds the
  // document alone.
  EXPECT_EQ(Memo(), DocumentAsMemo());
  EXPECT_TRUE(Memo().contains("Potwierdzenie"));
  EXPECT_FALSE(Enabled("Button_Rio"));
  EXPECT_FALSE(Enabled("Button_Soap"));
  EXPECT_TRUE(Enabled("Button_upo"));

  // The gateway chosen while the UPO is shown serves the next request.
  Child<QComboBox>("bramka").setCurrentIndex(1);
  // The list was changed before this press, so the request below also shows that starting again
  // does not put the gateway choice back.
  Click("Button_again");
  EXPECT_EQ(Status(), "?");
  EXPECT_EQ(StatusOpis(), "?");
  EXPECT_EQ(Memo(), "");
  EXPECT_TRUE(Enabled("Button_Rio"));
  EXPECT_FALSE(Enabled("Button_upo"));

  Click("Button_Rio");

  EXPECT_EQ(test.Requests().size(), 1u);
  // Still the one request from the first press: the second went to the test gateway only.
  EXPECT_EQ(production.Requests().size(), 1u);
  EXPECT_EQ(Memo(), LogUpToTheCall(kRefId) + QString::fromUtf8("Obiekt zwrócił komunikat błędu:\n"
                                                               "Brak dokumentu o podanym numerze"));
  // A fault leaves both fields at "?" and the request buttons enabled, so the user can press again
  // without Button_again.
  EXPECT_EQ(Status(), "?");
  EXPECT_EQ(StatusOpis(), "?");
  EXPECT_TRUE(Enabled("Button_Rio"));
  EXPECT_TRUE(Enabled("Button_Soap"));
  EXPECT_FALSE(Enabled("Button_upo"));
  EXPECT_TRUE(errorBoxes_.empty());
}

TEST_F(RioPressTest, UnreachableGatewayIsLoggedWithoutAnErrorBox) {
  // Declared outside the block because the URL must outlive the gateway. Once the block ends, the
  // address is still well formed but its gateway is gone.
  std::string closedUrl;
  {
    testgw::TestGateway gone;
    closedUrl = gone.Url();
  }
  MakeWindow(Settings(closedUrl, closedUrl));

  Click("Button_Rio");

  const QString memo = Memo();
  // Only the fixed beginning is compared, as the rest is the connection error's own wording; the
  // next check asks just that it names the URL.
  EXPECT_TRUE(memo.startsWith(LogUpToTheCall("") + QString::fromUtf8("Obiekt zwrócił komunikat błędu:\n")))
      << memo.toStdString();
  EXPECT_TRUE(memo.contains(QString::fromStdString(closedUrl))) << memo.toStdString();
  // Button_again was not pressed here, so the "?" comes from the request itself; a new window
  // starts with empty fields.
  EXPECT_EQ(Status(), "?");
  EXPECT_TRUE(Enabled("Button_Rio"));
  EXPECT_TRUE(errorBoxes_.empty());
}

TEST_F(RioPressTest, SoapButtonLoadsTheUpoAndItsFailuresReachTheErrorBox) {
  testgw::TestGateway gateway;
  // Answers are used in queue order: the first press gets the UPO, the second the 404.
  gateway.Enqueue(
      testgw::Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, kReceivedOpis)));
  gateway.Enqueue(testgw::Reaction::Reply(testgw::HttpAnswer(404, "Not Found", {"Connection: close"}, "")));
  MakeWindow(Settings(gateway.Url(), gateway.Url())).show();
  Child<QLineEdit>("idx").setText(kRefId);
  Child<QComboBox>("language").setCurrentIndex(2);

  Click("Button_Soap");

  ASSERT_EQ(gateway.Requests().size(), 1u);
  EXPECT_NE(gateway.Requests()[0].bytes.find("<ns:language>de</ns:language>"), std::string::npos);
  EXPECT_EQ(Status(), "200");
  EXPECT_EQ(Memo(), DocumentAsMemo());
  EXPECT_TRUE(Enabled("Button_upo"));
  EXPECT_FALSE(Enabled("Button_Soap"));
  EXPECT_TRUE(errorBoxes_.empty());

  // Needed before the second request: Button_Soap is disabled while a UPO is shown, and click() on
  // a disabled button does nothing.
  Click("Button_again");
  Click("Button_Soap");

  ASSERT_EQ(errorBoxes_.size(), 1u);
  // The final full stop is added for display, as the GeneralKind case below shows with the same
  // message.
  EXPECT_EQ(errorBoxes_[0].text, "Unexpected HTTP status code: 404.");
  EXPECT_EQ(Status(), "?");
  // Unlike Button_Rio, this route leaves no log in the memo when it fails.
  EXPECT_EQ(Memo(), "");
  EXPECT_TRUE(Enabled("Button_Soap"));
  EXPECT_FALSE(Enabled("Button_upo"));
}

// A hostile gateway's answer nested far past the readers' limit is an ordinary parse error: one error
// box, and the window goes on to the next request.
TEST_F(RioPressTest, SoapButtonShowsADeeplyNestedAnswerAsAnErrorAndStaysUsable) {
  constexpr int kFarPastTheLimit = 300'000;
  std::string nested;
  // Opening and closing tags match in number, so depth is the only thing wrong with the answer. At
  // 3 and 4 characters a pair, the nested part is 2,100,000 characters long.
  for (int i = 0; i < kFarPastTheLimit; ++i) nested += "<a>";
  for (int i = 0; i < kFarPastTheLimit; ++i) nested += "</a>";
  testgw::TestGateway gateway;
  gateway.Enqueue(testgw::Reaction::Reply(testgw::HttpAnswer(
      200, "OK", {"Content-Type: text/xml; charset=utf-8", "Connection: close"},
      "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>" +
          nested + "</soapenv:Body></soapenv:Envelope>")));
  gateway.Enqueue(
      testgw::Reaction::Reply(testgw::RequestUpoHttpAnswer(testgw::SampleUpo(), 200, kReceivedOpis)));
  MakeWindow(Settings(gateway.Url(), gateway.Url())).show();
  Child<QLineEdit>("idx").setText(kRefId);

  Click("Button_Soap");

  ASSERT_EQ(errorBoxes_.size(), 1u);
  EXPECT_NE(errorBoxes_[0].text.find("Excessive depth in document"), std::string::npos)
      << errorBoxes_[0].text;
  EXPECT_TRUE(Enabled("Button_Soap"));
  EXPECT_FALSE(Enabled("Button_upo"));

  // No Button_again in between: the failed press must itself have left the window ready. This
  // press takes the second queued answer.
  Click("Button_Soap");

  // Still the box from the first press, so the successful one added none.
  EXPECT_EQ(errorBoxes_.size(), 1u);
  EXPECT_EQ(Status(), "200");
  EXPECT_TRUE(Enabled("Button_upo"));
}

// A click the user made while the window was busy waits for the command to end; run inside it, it
// would start a second command in the middle of the first. The click is queued the way the window
// system queues one, which needs Qt's platform interface.
TEST_F(RioPressTest, ClickWaitingWhenACommandStartsRunsOnlyAfterIt) {
#if __has_include(<qpa/qwindowsysteminterface.h>)
  testgw::TestGateway gateway;
  // A fault is used on purpose. It leaves Button_Rio enabled, so the waiting click can still act;
  // a received UPO would disable the button and the click would be lost whatever the order.
  const std::string fault =
      testgw::HttpAnswer(500, "Internal Server Error", {"Content-Type: text/xml; charset=utf-8"},
                         testgw::FaultEnvelope("Brak dokumentu o podanym numerze"));
  gateway.Enqueue({testgw::Reaction::Reply(fault), testgw::Reaction::Reply(fault)});
  MakeWindow(Settings(gateway.Url(), gateway.Url())).show();
  // Lets the window finish showing first, so that its native handle exists and the button has its
  // final position when the click point is computed.
  QCoreApplication::processEvents();
  QWindow* handle = window_->windowHandle();
  ASSERT_NE(handle, nullptr);
  auto& rio = Child<QPushButton>("Button_Rio");
  // The event goes to the top-level window, not to the button, so the point has to be in the
  // window's coordinates.
  const QPointF local = rio.mapTo(window_.get(), rio.rect().center());
  const QPointF global = handle->mapToGlobal(local.toPoint());
  using Input = QWindowSystemInterface;
  // Asynchronous delivery only queues the event; nothing is clicked yet. A click needs both press
  // and release, and the release passes NoButton because no button is held any more.
  Input::handleMouseEvent<Input::AsynchronousDelivery>(handle, local, global, Qt::LeftButton, Qt::LeftButton,
                                                       QEvent::MouseButtonPress);
  Input::handleMouseEvent<Input::AsynchronousDelivery>(handle, local, global, Qt::NoButton, Qt::LeftButton,
                                                       QEvent::MouseButtonRelease);

  // This click runs the command directly while the mouse events wait. If the command let them in,
  // the gateway would already have two requests when it returns.
  Click("Button_Rio");

  const QString oneLog = LogUpToTheCall("") + QString::fromUtf8(
                                                  "Obiekt zwrócił komunikat błędu:\n"
                                                  "Brak dokumentu o podanym numerze");
  EXPECT_EQ(gateway.Requests().size(), 1u);
  EXPECT_EQ(Memo().toStdString(), oneLog.toStdString());

  // Delivers the waiting press and release now, which starts the second command.
  Input::flushWindowSystemEvents();

  EXPECT_EQ(gateway.Requests().size(), 2u);
  // The same single log again: a new command starts the memo afresh instead of adding to the
  // previous log.
  EXPECT_EQ(Memo().toStdString(), oneLog.toStdString());
#else
  GTEST_SKIP() << "Qt's platform interface header (qpa/qwindowsysteminterface.h) is not available";
#endif
}

// ---- the application's error display ----------------------------------------------------------

struct EscapeCase {
  const char* label;
  std::function<void()> handler;
  std::optional<std::string> shown;  // nothing: no box at all
};
// Lets GoogleTest name a case by its label in failure messages; the function member has no
// readable form.
void PrintTo(const EscapeCase& entry, std::ostream* out) { *out << entry.label; }

class ErrorDisplayTest : public WindowTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(ErrorDisplayTest, WhatEscapesAHandlerIsShownAndGoesNoFurther) {
  std::vector<ShownBox> boxes;
  // Boxes are collected in a local list, so the display is tested on its own, without a window.
  const app::ApplicationErrorDisplay display([&](const std::string& title, const std::string& text) {
    boxes.push_back({title, text});
  });
  // Has to return normally for every case; an exception that got out of Run would fail the test
  // here.
  display.Run(GetParam().handler);
  if (!GetParam().shown) {
    EXPECT_TRUE(boxes.empty());
    return;
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, kErrorBoxTitle);
  EXPECT_EQ(boxes[0].text, *GetParam().shown);
}

// EAbort is the one exception that shows nothing. The base::Exception text ending in "404" is
// shown as "404.", while "Brak pliku)" is shown unchanged. For the thrown 42 the expected text
// comes from ErrorDisplayText, so that case checks that Run agrees with it, not the wording.
// Labels become test names and must therefore be unique.
INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorDisplayTest,
    ::testing::Values(EscapeCase{"Returns", [] {}, std::nullopt},
                      EscapeCase{"SilentAbort", [] { throw gate::EAbort(); }, std::nullopt},
                      EscapeCase{"GeneralKind",
                                 [] { throw base::Exception("Unexpected HTTP status code: 404"); },
                                 "Unexpected HTTP status code: 404."},
                      EscapeCase{"OtherKind", [] { throw std::runtime_error("Brak pliku)"); }, "Brak pliku)"},
                      EscapeCase{"NotAStandardException", [] { throw 42; },
                                 app::ErrorDisplayText(std::make_exception_ptr(42))}),
    [](const auto& entry) { return std::string(entry.param.label); });

}  // namespace
}  // namespace windowtest
