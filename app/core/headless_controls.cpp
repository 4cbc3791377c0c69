#include "app/core/headless_controls.h"

#include <ostream>

#include "gateway/base/shown_text.h"
#include "gateway/base/text_format.h"

namespace app {

// Appends `text` to the memo as lines each ending in "\n" (CR LF and lone CR become "\n").
// Kept as one string: a UPO of many megabytes passes through here on every successful press.
void HeadlessControls::AppendLines(std::string_view text) {
  std::string lines = gate::LfLineBreaks(text);
  // An empty memo takes the converted text over instead of copying it once more.
  if (memo_.empty()) {
    memo_ = std::move(lines);
  } else {
    memo_ += lines;
  }
  if (!memo_.empty() && memo_.back() != '\n') memo_ += '\n';
}

void HeadlessControls::SetMemoText(const std::string& text) {
  memo_.clear();
  AppendLines(text);
  EchoFrom(0);
}

void HeadlessControls::SetMemoDocumentText(const std::string& text) {
  memo_.clear();
  AppendLines(text);
}

void HeadlessControls::AppendMemoLine(const std::string& line) {
  const std::size_t start = memo_.size();
  AppendLines(line);
  if (line.empty()) memo_ += '\n';
  EchoFrom(start);
}

void HeadlessControls::EchoFrom(std::size_t start) const {
  if (!log_) return;
  // The memo quotes the gateway's texts; on a terminal each must stay on its line and none may
  // pass an escape sequence.
  const std::string_view added = std::string_view(memo_).substr(start);
  for (std::size_t at = 0; at < added.size();) {
    std::size_t end = added.find('\n', at);
    if (end == std::string_view::npos) end = added.size();
    *log_ << gate::EscapedControls(added.substr(at, end - at));
    if (end < added.size()) *log_ << '\n';
    at = end + 1;
  }
  *log_ << std::flush;
}

std::vector<std::string> HeadlessControls::MemoLines() const { return gate::SplitLines(memo_); }

std::string HeadlessControls::MemoText() const {
  return memo_.empty() ? std::string() : memo_.substr(0, memo_.size() - 1);
}

std::string HeadlessControls::TakeMemoText() {
  std::string text = std::move(memo_);
  memo_.clear();
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace app
