// A reference number that XML cannot carry is refused on both roads before anything is sent: RIO
// logs it as the call's failure, Soap lets it reach the error display. The message names the field
// and the position, in characters, of the first fault.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "gateway/contract/gate_service.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/local_gateway_settings.h"
#include "tests/support/pressed_form.h"
#include "tests/support/test_gateway.h"

namespace {

using namespace std::string_literals;

// Selects the expected wording: Character for bytes that decode to a refused character, Utf8 for
// bytes that do not decode at all.
enum class Fault { Character, Utf8 };

struct BadRefId {
  const char* name;
  std::string refId;
  Fault fault;
  // Counted from 1, so a fault in the very first character is reported as 1.
  int position;
};

void PrintTo(const BadRefId& c, std::ostream* os) { *os << c.name; }

struct Road {
  const char* name;
  testgw::PressFn press;
  const char* field;  // how the road names the value it refuses
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

const Road kRio{"Rio", testgw::PressRio, "refId"};
const Road kSoap{"Soap", testgw::PressSoap, "RefId"};

// Builds the whole message, so the tests pin the wording as well as the position. For RE, 0x01, F
// on the RIO road it ends in "w polu refId na pozycji 3".
std::string ExpectedMessage(const Road& road, const BadRefId& c) {
  const std::string position = std::to_string(c.position);
  return c.fault == Fault::Character
             ? "Niedozwolony znak w polu "s + road.field + " na pozycji " + position
             : "Pole "s + road.field + " nie jest poprawnym tekstem UTF-8 (pozycja " + position + ")";
}

// Not a testing::Test itself: each suite joins it with TestWithParam, so the registration sits in
// the constructor instead of SetUp. It runs before the test body and therefore before a press.
class RoadFixture {
 protected:
  RoadFixture() { gate::RegisterGateService(); }

  // What the press showed: RIO's last two log lines, or the text of Soap's error box.
  std::vector<std::string> Press(const Road& road, const std::string& refId) {
    pressed.request.refId = refId;
    pressed.Press(road.press);
    // Only a failure of kind kRaised is shown as a box, and then the box text is the whole result.
    // Other outcomes, RIO's logged failures among them, fall through to the memo.
    if (pressed.last.failure && pressed.last.failure->kind == app::RequestFailure::Kind::kRaised)
      return {pressed.ErrorBox().value_or("")};
    std::vector<std::string> lines = pressed.MemoLines();
    // Drops the progress lines in front and keeps the heading and the message. A memo of two lines
    // or fewer is returned whole.
    if (lines.size() > 2) lines.erase(lines.begin(), lines.end() - 2);
    return lines;
  }

  // Has to stay declared before the form, whose initializer reads the gateway's URL.
  testgw::TestGateway gateway;
  testgw::PressedForm pressed{testgw::LocalGatewaySettings(gateway.Url())};
};

class RefusedReferenceNumber : public RoadFixture,
                               public testing::TestWithParam<std::tuple<Road, BadRefId>> {};

TEST_P(RefusedReferenceNumber, NothingIsSentAndThePositionIsNamed) {
  const auto& [road, c] = GetParam();
  const std::vector<std::string> shown = Press(road, c.refId);
  const std::string message = ExpectedMessage(road, c);
  // The two roads are told apart by comparing the press function itself, so a Road must hold
  // exactly one of these two functions.
  if (road.press == testgw::PressRio) {
    EXPECT_EQ(shown, (std::vector<std::string>{"Obiekt zwrócił komunikat błędu:", message}));
  } else {
    // The error display adds its full stop after the position, not after a closing parenthesis.
    EXPECT_EQ(shown, std::vector<std::string>{c.fault == Fault::Character ? message + "." : message});
  }
  EXPECT_FALSE(pressed.UpoReceived());
  EXPECT_TRUE(pressed.RequestButtonsEnabled());
  EXPECT_EQ(pressed.StatusText(), "?");
  EXPECT_TRUE(gateway.Requests().empty());
  // Not even a connection is opened, which shows that the check comes before any network work and
  // not merely before the request is written.
  EXPECT_EQ(gateway.Connections(), 0);
}

// Positions count characters, not bytes: Z, a and four two-byte Polish letters fill ten bytes but
// six places, so the 0x01 after them is at 7. A broken sequence is reported at its lead byte, so
// E2 82 followed by A gives 1. The s suffix on the NUL case keeps the string from ending at its
// first byte, and the split literals stop F and A from being read as further hex digits.
INSTANTIATE_TEST_SUITE_P(
    BothRoads, RefusedReferenceNumber,
    testing::Combine(testing::Values(kRio, kSoap),
                     testing::Values(BadRefId{"NulFirst", "\0REF"s, Fault::Character, 1},
                                     BadRefId{"StartOfHeadingInside",
                                              "RE\x01"
                                              "F",
                                              Fault::Character, 3},
                                     BadRefId{"VerticalTab", "REF\x0B", Fault::Character, 4},
                                     BadRefId{"FormFeed", "R\x0C", Fault::Character, 2},
                                     BadRefId{"UnitSeparator", "REF-1\x1F", Fault::Character, 6},
                                     BadRefId{"Delete", "\x7F", Fault::Character, 1},
                                     BadRefId{"NonCharacterFFFF", "R\xEF\xBF\xBF", Fault::Character, 2},
                                     BadRefId{"PolishLettersCountOnceEach",
                                              "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\x01", Fault::Character, 7},
                                     BadRefId{"LoneContinuationByte", "REF\x80", Fault::Utf8, 4},
                                     BadRefId{"OverlongSlash", "\xC5\xBC\xC0\xAF", Fault::Utf8, 2},
                                     BadRefId{"OverlongThreeBytes", "\xE0\x80\xAF", Fault::Utf8, 1},
                                     BadRefId{"TruncatedAtTheEnd", "REF\xC5", Fault::Utf8, 4},
                                     BadRefId{"TruncatedBeforeAscii",
                                              "\xE2\x82"
                                              "A",
                                              Fault::Utf8, 1},
                                     BadRefId{"Surrogate", "R\xED\xA0\x80", Fault::Utf8, 2},
                                     BadRefId{"PastTheLastCodePoint", "\xF4\x90\x80\x80", Fault::Utf8, 1},
                                     BadRefId{"FirstFaultWinsCharacter", "R\x01\x80", Fault::Character, 2},
                                     BadRefId{"FirstFaultWinsUtf8", "R\x80\x01", Fault::Utf8, 2})),
    [](const auto& param) {
      // Gives names such as Rio_NulFirst. The road has to be part of the name, because each case
      // runs once per road and test names must be unique.
      return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
    });

// One input with two expectations, since the roads spell the element differently and also treat
// line breaks differently.
struct GoodRefId {
  const char* name;
  std::string refId;
  std::string rioElement;   // as the typed road writes it
  std::string soapElement;  // as the soap road writes it
};

void PrintTo(const GoodRefId& c, std::ostream* os) { *os << c.name; }

class AcceptedReferenceNumber : public RoadFixture,
                                public testing::TestWithParam<std::tuple<Road, GoodRefId>> {};

TEST_P(AcceptedReferenceNumber, GoesOut) {
  const auto& [road, c] = GetParam();
  // The status 300 answer only lets the press finish; what it shows is ignored, and the assertions
  // look at the recorded request.
  gateway.Enqueue(testgw::Reaction::Reply(testgw::RequestUpoHttpAnswer("", 300, "W trakcie")));
  Press(road, c.refId);
  const std::vector<testgw::RecordedRequest> requests = gateway.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& element = road.press == testgw::PressRio ? c.rioElement : c.soapElement;
  // Searches the raw bytes, so a line break that was escaped or converted on the way would not
  // match.
  EXPECT_NE(requests[0].bytes.find(element), std::string::npos) << requests[0].bytes;
}

// RIO sends CR LF and a lone CR as they stand, while Soap turns each into a single LF: a CRLF b CR
// c LF d goes out with three LFs. The last case pairs U+0085, a control character that is
// accepted, with a character of four UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    BothRoads, AcceptedReferenceNumber,
    testing::Combine(testing::Values(kRio, kSoap),
                     testing::Values(GoodRefId{"Tab", "a\tb", "<refId>a\tb</refId>",
                                               "<ns:RefId>a\tb</ns:RefId>"},
                                     GoodRefId{"LineBreaks", "a\r\nb\rc\nd", "<refId>a\r\nb\rc\nd</refId>",
                                               "<ns:RefId>a\nb\nc\nd</ns:RefId>"},
                                     GoodRefId{"NextLineAndFourByteCharacter", "\xC2\x85\xF0\x9F\x98\x80",
                                               "<refId>\xC2\x85\xF0\x9F\x98\x80</refId>",
                                               "<ns:RefId>\xC2\x85\xF0\x9F\x98\x80</ns:RefId>"})),
    [](const auto& param) {
      return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
    });

}  // namespace
