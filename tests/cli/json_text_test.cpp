// The JSON lines' own string writer against the library's serializer, whose bytes it must repeat.

#include "cli/json_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "cli/result_report.h"

namespace {

std::string LibraryDump(const nlohmann::ordered_json& value) {
  // The -1 keeps the value on one line, and the false leaves letters beyond ASCII as UTF-8. With
  // `replace`, invalid bytes become U+FFFD; the default handler would throw on them, and the rows
  // with broken UTF-8 would have nothing to compare with.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

struct Text {
  const char* name;
  std::string text;
};
// Prints the name because a row's text can be invalid UTF-8 or, for LongText, 300,000 bytes long.
void PrintTo(const Text& row, std::ostream* out) { *out << row.name; }

// A plain run longer than the writer's block, then escapes across many blocks.
std::string LongText() {
  constexpr std::size_t kLongRun = 100000;
  constexpr int kLines = 50000;
  std::string text(kLongRun, 'a');
  // Two of each four bytes need an escape, so every group grows from four bytes to six and the
  // escapes fall at shifting places in the output.
  for (int i = 0; i < kLines; ++i) text += "ab\"\n";
  return text;
}

class JsonStringAsTheLibraryWritesIt : public testing::TestWithParam<Text> {};

TEST_P(JsonStringAsTheLibraryWritesIt, SameBytes) {
  std::ostringstream out;
  cli::WriteJsonString(GetParam().text, out);
  EXPECT_EQ(out.str(), LibraryDump(GetParam().text));
}

// The row of control characters gives its length, as its leading NUL would otherwise end the
// string at once. Sixteen letters fill two words, so the `ż` after them starts on a word's edge;
// thirteen leave the next character five bytes into a word.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonStringAsTheLibraryWritesIt,
    testing::Values(Text{"Empty", ""}, Text{"Plain", "<a b=\"c\">d</a>"},
                    Text{"NamedEscapes", "\b\t\n\f\r\"\\/"},
                    Text{"OtherControlCharacters", std::string("\x00\x01\x0b\x1f\x7f", 5)},
                    Text{"EscapeAtBothEnds", "\nmiddle\n"},
                    Text{"PolishAndFourByte", "zażółć \xF0\x9F\x93\x84"},
                    Text{"LoneContinuationByte", "a\x80z"}, Text{"InvalidLeadByte", "a\xFFz"},
                    Text{"TruncatedAtTheEnd", "ab\xC5"}, Text{"OverlongForm", "\xC0\x80"},
                    Text{"Surrogate", "\xED\xA0\x80"}, Text{"PastTheLastCodePoint", "\xF4\x90\x80\x80"},
                    Text{"InvalidAmongEscapes", "\"\n\xE2\x82\n"}, Text{"LongerThanAWriteBlock", LongText()},
                    // ASCII is passed over eight bytes at a time: what follows a run of it, at
                    // and off a word's edge.
                    Text{"PolishAfterAsciiWords", std::string(16, 'a') + "ż" + std::string(13, 'b') + "ó"},
                    Text{"InvalidAfterAsciiWords", std::string(13, 'a') + "\xC5" + std::string(9, 'b')},
                    Text{"TruncatedAfterAsciiWords", std::string(15, 'a') + "\xE2\x82"}),
    [](const auto& param) { return std::string(param.param.name); });

// An ordered_json keeps its keys in the order they are first assigned, so the assignments below
// also fix the order of the members in the line.
TEST(JsonLine, SameBytesAsTheLibraryForEveryMember) {
  cli::FetchResult result;
  result.refId = "REF\xFF/1";
  result.road = cli::Road::Soap;
  result.upoReceived = true;
  result.status = "200";
  result.statusOpis = "Dokument przyjęty";
  result.memo = "<?xml version=\"1.0\"?>\n<a>\t&amp;</a>";
  result.saved = "out/REF.xml";
  nlohmann::ordered_json expected;
  expected["refId"] = result.refId;
  expected["road"] = "soap";
  expected["upoReceived"] = true;
  expected["status"] = result.status;
  expected["statusOpis"] = result.statusOpis;
  expected["memo"] = result.memo;
  expected["error"] = nullptr;
  expected["saved"] = *result.saved;

  std::ostringstream out;
  cli::WriteJsonLine(result, out);
  // The serializer adds no line break, so equal bytes mean WriteJsonLine adds none either: ending
  // the line is left to its caller.
  EXPECT_EQ(out.str(), LibraryDump(expected));

  result.road = cli::Road::Rio;
  result.upoReceived = false;
  result.error = "Connection lost.";
  result.saved.reset();
  // Assigning to a key that exists changes its value in place, so the expected order stays as
  // built above.
  expected["road"] = "rio";
  expected["upoReceived"] = false;
  expected["error"] = *result.error;
  expected["saved"] = nullptr;
  std::ostringstream second;
  cli::WriteJsonLine(result, second);
  EXPECT_EQ(second.str(), LibraryDump(expected));

  // Only a UPO for another number than the one asked for adds a key, after "saved".
  result.otherRefId = "REF-2";
  expected["refIdMatches"] = false;
  std::ostringstream third;
  cli::WriteJsonLine(result, third);
  EXPECT_EQ(third.str(), LibraryDump(expected));
}

}  // namespace
