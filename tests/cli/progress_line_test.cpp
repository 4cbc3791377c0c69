/*
 * Checks the text of the progress counts and how it is drawn on one terminal line. A shown line
 * starts each text with a carriage return and ends it with an erase to the end of the line, so a
 * shorter text leaves nothing of a longer one behind.
 */
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace cli {
namespace {

using namespace std::chrono_literals;

TEST(ProgressText, CountsAndTheCountDownInWholeSecondsRoundedUp) {
  // 39,001 ms is a little over 39 s and shows as 40.
  EXPECT_EQ(ProgressText({.received = 12, .total = 200, .waiting = 3, .nextAsk = 39'001ms}),
            "12/200 received, 3 waiting, next ask in 40 s");
  EXPECT_EQ(ProgressText({.received = 0, .total = 2, .waiting = 0}), "0/2 received, 0 waiting");
}

TEST(ProgressLine, RewritesInPlaceAndClearsAtTheEnd) {
  std::ostringstream terminal;
  {
    // The inner block ends the line's life before the stream is read: its destructor writes the
    // final erase.
    ProgressLine line(terminal, true);
    line.Show({.received = 1, .total = 2});
    line.Show({.received = 1, .total = 2});  // the same text is not written again
    line.Show({.received = 2, .total = 2});
  }
  EXPECT_EQ(terminal.str(),
            "\r1/2 received, 0 waiting\x1b[K"
            "\r2/2 received, 0 waiting\x1b[K"
            "\r\x1b[K");
}

TEST(ProgressLine, WritesNothingWhenNotShown) {
  std::ostringstream terminal;
  {
    ProgressLine line(terminal, false);
    line.Show({.received = 1, .total = 2});
    line.Clear();
  }
  EXPECT_TRUE(terminal.str().empty());
}

}  // namespace
}  // namespace cli
