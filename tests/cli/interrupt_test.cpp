// Ctrl-C as upo-fetch takes it, in a child process of its own: the first marks the run, the
// second ends the process.

#include "cli/interrupt.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "cli/fetch_run.h"

namespace cli {
namespace {

// Exit statuses of the child that tell where it got to, none of them kExitInterrupted.
constexpr int kFirstNotMarked = 3;
constexpr int kRanOnAfterTheSecond = 4;
constexpr int kRanOnAfterTheFirst = 5;

TEST(InterruptDeathTest, TheFirstCtrlCMarksTheRunTheSecondEndsItWith130) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CatchInterrupt();
        std::raise(SIGINT);
        if (!Interrupted()) std::_Exit(kFirstNotMarked);
        std::raise(SIGINT);
        std::_Exit(kRanOnAfterTheSecond);
      },
      testing::ExitedWithCode(kExitInterrupted), "");
  EXPECT_EXIT(
      {
        CatchInterrupt();
        std::raise(SIGINT);
        std::_Exit(Interrupted() ? kRanOnAfterTheFirst : kFirstNotMarked);
      },
      testing::ExitedWithCode(kRanOnAfterTheFirst), "");
}

}  // namespace
}  // namespace cli
