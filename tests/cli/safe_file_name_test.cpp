/*
 * Checks that a reference number turns into a file name that cannot lead out of its folder.
 * Characters outside letters, digits, dot, hyphen and underscore become underscores, one for each
 * character and not for each byte.
 */
#include "cli/safe_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct Name {
  const char* name;
  std::string refId;
  std::string fileName;
};

class SafeFileName : public testing::TestWithParam<Name> {};

TEST_P(SafeFileName, StaysInsideItsFolder) {
  EXPECT_EQ(cli::SafeFileName(GetParam().refId), GetParam().fileName);
}

// The four two-byte letters of `Zażółć` give four underscores. `.` and `..` get an underscore in
// front because they name folders, while `../x` needs none once its slash is replaced. The `s`
// suffix keeps the text after the NUL.
INSTANTIATE_TEST_SUITE_P(
    ReferenceNumbers, SafeFileName,
    testing::Values(Name{"AllowedCharactersStay", "Ref-1.a_Z9", "Ref-1.a_Z9"},
                    Name{"SeparatorsBecomeUnderscores", "a/b\\c d", "a_b_c_d"},
                    Name{"EachPolishLetterIsOneUnderscore", "Zażółć", "Za____"},
                    Name{"FourByteCharacterIsOneUnderscore", "a\xF0\x9F\x98\x80z", "a_z"},
                    Name{"StrayContinuationBytesStandForThemselves", "\x80\x80", "__"},
                    Name{"LeadByteWithoutContinuation",
                         "\xC5"
                         "a",
                         "_a"},
                    Name{"NulAndLineBreak", "a\0b\nc"s, "a_b_c"}, Name{"Empty", "", "_"},
                    Name{"Dot", ".", "_."}, Name{"DotDot", "..", "_.."},
                    Name{"ThreeDotsAreAName", "...", "..."}, Name{"ParentFolderSteps", "../x", ".._x"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
