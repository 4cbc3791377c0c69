#include "app/core/headless_controls.h"

#include <ostream>

#include "gateway/base/text_format.h"

namespace app {

void HeadlessControls::SetMemoText(const std::string& text) { memo_ = gate::SplitLines(text); }

void HeadlessControls::AppendMemoLine(const std::string& line) {
  std::vector<std::string> lines = gate::SplitLines(line);
  if (lines.empty()) lines.emplace_back();
  for (auto& piece : lines) {
    if (log_) *log_ << piece << '\n';
    memo_.push_back(std::move(piece));
  }
  if (log_) log_->flush();
}

std::string HeadlessControls::MemoText() const {
  std::string text = gate::JoinLines(memo_, "\n");
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace app
