/*
 * Keeps one status line on a terminal by going back to its start and writing over it. current_
 * mirrors what is on the screen: Show skips a text equal to it, and Clear does nothing while it is
 * empty.
 */
#include "cli/progress_line.h"

#include <ostream>

namespace cli {
namespace {

// Back to the line's start, and the rest of the line erased.
constexpr std::string_view kLineStart = "\r";
constexpr std::string_view kEraseToLineEnd = "\x1b[K";

}  // namespace

std::string ProgressText(const Progress& progress) {
  std::string text = std::to_string(progress.received) + "/" + std::to_string(progress.total) +
                     " received, " + std::to_string(progress.waiting) + " waiting";
  if (progress.nextAsk) {
    // Rounded up: 39,001 ms shows as 40 s, and a pause with time left does not read 0 s.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(*progress.nextAsk);
    text += ", next ask in " + std::to_string(seconds.count()) + " s";
  }
  return text;
}

void ProgressLine::Show(const Progress& progress) {
  if (!shown_) return;
  std::string text = ProgressText(progress);
  if (text == current_) return;
  // Erasing after the text removes the tail of a longer text shown before.
  terminal_ << kLineStart << text << kEraseToLineEnd << std::flush;
  current_ = std::move(text);
}

void ProgressLine::Clear() {
  if (current_.empty()) return;
  terminal_ << kLineStart << kEraseToLineEnd << std::flush;
  current_.clear();
}

}  // namespace cli
