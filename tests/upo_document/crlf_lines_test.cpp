#include "app/upo_document/crlf_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "gateway/base/text_format.h"

namespace app {
namespace {

// The joined line list must be exactly what splitting into lines and joining them gives.
class JoinedCrLfLinesTest : public testing::TestWithParam<std::string> {};

TEST_P(JoinedCrLfLinesTest, MatchesSplitThenJoin) {
  const std::string& text = GetParam();
  EXPECT_EQ(JoinedCrLfLines(text), gate::JoinLines(gate::SplitLines(text), "\r\n"));
}

// The serialiser hands its output over in pieces; a CR LF pair cut between two pieces is still
// one line break.
TEST_P(JoinedCrLfLinesTest, PiecesCutAnywhereGiveTheSameText) {
  const std::string& text = GetParam();
  const std::string whole = JoinedCrLfLines(text);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    std::string out;
    CrLfLineWriter writer(out);
    writer.Append(std::string_view(text).substr(0, cut));
    writer.Append(std::string_view(text).substr(cut));
    writer.Finish();
    EXPECT_EQ(out, whole) << "cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(LineBreaks, JoinedCrLfLinesTest,
                         testing::Values("", "a", "\n", "\r", "\r\n", "\n\r", "\r\r\n", "a\r\nb",
                                         "a\rb\nc\r\nd", "a\n\nb\n", "a\r\n\r\n", "\r\n\r\nx\r",
                                         "<a>\n  <b>ż</b>\n</a>\n", "\n\n\r\r"));

}  // namespace
}  // namespace app
