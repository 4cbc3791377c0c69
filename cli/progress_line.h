#pragma once
// One status line on a terminal's standard error, rewritten in place while a run goes on.

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

namespace cli {

struct Progress {
  std::size_t received = 0;  // reference numbers whose UPO came
  std::size_t total = 0;
  std::size_t waiting = 0;                             // still being processed by the gateway
  std::optional<std::chrono::milliseconds> nextAsk{};  // while a pause runs
};

// "12/200 received, 3 waiting, next ask in 40 s" (whole seconds, rounded up).
std::string ProgressText(const Progress& progress);

class ProgressLine {
 public:
  // Writes nothing at all unless `shown`.
  ProgressLine(std::ostream& terminal, bool shown) : terminal_(terminal), shown_(shown) {}
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Show(const Progress& progress);
  // Takes the line away, so that other output starts on a clean line.
  void Clear();

 private:
  std::ostream& terminal_;
  bool shown_;
  std::string current_;  // the text on the terminal now; empty when none
};

}  // namespace cli
