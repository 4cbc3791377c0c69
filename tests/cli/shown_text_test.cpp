// Text from outside as a line shows it: on its line, without terminal escapes, cut when long.

#include "gateway/base/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the escaping table. The text is a std::string because a row may hold a NUL, which
// would end a C string early.
struct Shown {
  const char* name;
  std::string text;
  std::string escaped;
};
// GoogleTest finds this by argument lookup and prints the row's name in its messages instead of
// the raw control characters.
void PrintTo(const Shown& entry, std::ostream* out) { *out << entry.name; }

class EscapedControls : public testing::TestWithParam<Shown> {};

TEST_P(EscapedControls, WritesEveryControlCharacterOut) {
  EXPECT_EQ(gate::EscapedControls(GetParam().text), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EscapedControls,
    testing::Values(Shown{"PlainTextAndPolishLettersKept", "Zażółć gęślą jaźń \\ „x”",
                          "Zażółć gęślą jaźń \\ „x”"},
                    Shown{"TabAndLineBreaks", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
                    Shown{"EscapeSequence", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
                    Shown{"NulAndDelete", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
                    Shown{"C1Controls",
                          "\xC2\x85\xC2\x9B"
                          "2J\xC2\x80\xC2\x9F",
                          "\\u0085\\u009b2J\\u0080\\u009f"},
                    Shown{"LineAndParagraphSeparators",
                          "a\xE2\x80\xA8"
                          "b\xE2\x80\xA9",
                          "a\\u2028b\\u2029"},
                    Shown{"BytesThatAreNoUtf8", "\xFF\x9B\xC3", "\\xff\\x9b\\xc3"}, Shown{"Empty", "", ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CutText, KeepsWhatFitsAndMarksACut) {
  EXPECT_EQ(gate::CutText("abc", 3), "abc");
  EXPECT_EQ(gate::CutText("abcd", 3), "abc…");
  // The limit counts characters, not bytes: the two letters kept take four bytes.
  EXPECT_EQ(gate::CutText("żółw", 2), "żó…");
  // A byte that is no UTF-8 counts as one character, and is never split from the rest.
  EXPECT_EQ(gate::CutText("\xFF\xFF\xFF", 2), "\xFF\xFF…");
  // Without a second argument the limit is 100 characters.
  EXPECT_EQ(gate::CutText(std::string(150, 'x')), std::string(100, 'x') + "…");
}

TEST(ShownText, CutsBeforeItEscapesSoNoEscapeIsSplit) {
  // The line break counts as one character, so three fit. Escaping first would have cut between
  // the backslash and the n.
  EXPECT_EQ(gate::ShownText("ab\ncd", 3), "ab\\n…");
  // The default limit here is 400: of 500 line breaks 400 stay, each written as two characters,
  // and the mark adds its three UTF-8 bytes.
  EXPECT_EQ(gate::ShownText(std::string(500, '\n')).size(), 400 * 2 + std::string_view("…").size());
}

}  // namespace
