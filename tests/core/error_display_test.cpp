/*
 * Checks the text a user sees for an escaped error and the title derived from the program's path.
 * The error cases wrap an exception in an exception_ptr and pass it through one helper, so a
 * missing text (nullopt, show nothing) stays distinct from an empty one. Parameterised endings
 * cover the closing full stop, and nested exceptions cover which message of a chain is chosen.
 */
#include "app/core/error_display.h"

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "gateway/base/errors.h"

namespace {

std::optional<std::string> Shown(std::exception_ptr error) { return app::ErrorDisplayText(std::move(error)); }

struct FullStopCase {
  const char* message;
  const char* shown;
};

class FullStopRule : public testing::TestWithParam<FullStopCase> {};

TEST_P(FullStopRule, AppendsAFullStopOnlyAfterCharactersAboveIt) {
  EXPECT_EQ(Shown(std::make_exception_ptr(base::Exception(GetParam().message))), GetParam().shown);
}

// A stop follows a last byte above '.' (0x2E): '4' is 0x34 and gets one, ')' is 0x29 and does not.
// The last byte of ą is 0x85, so the comparison has to be unsigned.
INSTANTIATE_TEST_SUITE_P(
    Endings, FullStopRule,
    testing::Values(FullStopCase{"Unexpected HTTP status code: 404", "Unexpected HTTP status code: 404."},
                    FullStopCase{"Connection lost (error code is 100353)",
                                 "Connection lost (error code is 100353)"},
                    FullStopCase{"Done.", "Done."}, FullStopCase{"ends in a letter", "ends in a letter."},
                    FullStopCase{"<tag>", "<tag>."}, FullStopCase{"colon:", "colon:."},
                    FullStopCase{"blank ", "blank "}, FullStopCase{"line\r\n", "line\r\n"},
                    FullStopCase{"ą", "ą."}, FullStopCase{"", ""}));

TEST(ErrorDisplay, SilentAbortShowsNothing) {
  EXPECT_EQ(Shown(std::make_exception_ptr(gate::EAbort())), std::nullopt);
}

TEST(ErrorDisplay, InnermostErrorOfAChainSpeaksUnlessItsMessageIsEmpty) {
  // throw_with_nested runs inside the handler, so it captures the inner exception, and the pointer
  // returned holds outer.
  auto chained = [](const std::string& inner) {
    try {
      try {
        throw base::Exception(inner);
      } catch (...) {
        std::throw_with_nested(base::Exception("outer"));
      }
    } catch (...) {
      return std::current_exception();
    }
    return std::exception_ptr();
  };
  EXPECT_EQ(Shown(chained("inner cause")), "inner cause.");
  EXPECT_EQ(Shown(chained("")), "outer.");
}

TEST(ErrorDisplay, ErrorsOutsideTheFamilyAreShownToo) {
  EXPECT_EQ(Shown(std::make_exception_ptr(std::runtime_error("disk full"))), "disk full.");
}

TEST(ApplicationTitle, ProgramNameWithoutFolderAndDotsInLowerCaseAfterTheFirstLetter) {
  // The name ends at its first dot, so Main is dropped too.
  EXPECT_EQ(app::ApplicationTitle("/opt/x/ReqTool.Main.exe"), "Reqtool");
  EXPECT_EQ(app::ApplicationTitle("./requestupo"), "requestupo");
  EXPECT_EQ(app::ApplicationTitle("C:\\Tools\\UPO.exe"), "Upo");
}

}  // namespace
