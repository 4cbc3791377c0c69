// The console's stand-in for the window: its log echo is for a terminal.

#include "app/core/headless_controls.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The memo keeps what the commands wrote; the echo writes out what would move the cursor or
// start a new line, so that a gateway's text cannot forge a line or drive the terminal.
TEST(HeadlessControls, LogEchoWritesControlCharactersOutAndKeepsTheMemo) {
  std::ostringstream log;
  app::HeadlessControls controls(&log);
  controls.AppendMemoLine("#1 - opis\t\x1b[2Jbramki\xC2\x9B");
  controls.AppendMemoLine("#2 - dwie\r\nlinie");
  EXPECT_EQ(log.str(), "#1 - opis\\t\\x1b[2Jbramki\\u009b\n#2 - dwie\nlinie\n");
  EXPECT_EQ(controls.MemoText(), "#1 - opis\t\x1b[2Jbramki\xC2\x9B\n#2 - dwie\nlinie");
}

}  // namespace
