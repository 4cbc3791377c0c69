// The notice upo-fetch writes when the typed proxy cannot be made.

#include "cli/create_failure_notice.h"

#include <gtest/gtest.h>

namespace {

// `name` becomes the test's name suffix, so it must be unique and hold only letters, digits and
// underscores.
struct Notice {
  const char* name;
  std::string notice;
  std::string line;
};

class CreateFailureLine : public testing::TestWithParam<Notice> {};

TEST_P(CreateFailureLine, IsOneLineNamingTheToolAndTheReferenceNumber) {
  // The expected line is always `upo-fetch: `, the reference number, `: ` and the notice on one
  // line. The three breaks in `first\r\n\nsecond` give one space, while breaks at the end give
  // none, so no blank trails the line.
  EXPECT_EQ(cli::CreateFailureLine("REF-1", GetParam().notice), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Notices, CreateFailureLine,
    testing::Values(Notice{"CarriageReturnBecomesASpace", "eGATE - Create\rno room",
                           "upo-fetch: REF-1: eGATE - Create no room"},
                    Notice{"EachRunOfLineBreaksIsOneSpace", "eGATE - Create\rfirst\r\n\nsecond",
                           "upo-fetch: REF-1: eGATE - Create first second"},
                    Notice{"FinalLineBreaksAreDropped", "eGATE - Create\r\r\n",
                           "upo-fetch: REF-1: eGATE - Create"},
                    Notice{"PlainTextStaysAsItIs", "eGATE - Create", "upo-fetch: REF-1: eGATE - Create"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
