#pragma once
// Runs a program with arguments, collects its output, and stops it by its pid when it overruns.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testproc {

struct ProcessResult {
  int exitCode = -1;  // -1 when it had to be killed
  std::string out;
  std::string err;
};

// Where the program's standard output goes: a pipe the runner reads, a device that is always full,
// or a pipe whose reader is already gone.
enum class StdoutTarget { Collected, FullDevice, ClosedPipe };

struct RunOptions {
  std::chrono::milliseconds limit = std::chrono::seconds(30);
  StdoutTarget stdoutTarget = StdoutTarget::Collected;
  // Standard error on a pseudo terminal in raw mode: the program sees a terminal there, and its
  // bytes arrive as written.
  bool stderrOnTerminal = false;
  // Asked every few milliseconds while the program runs; each time it says yes, the program gets
  // SIGINT (as from Ctrl-C), up to `interrupts` times.
  std::function<bool()> interruptWhen{};
  int interrupts = 1;
};

ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                  const RunOptions& options);

inline ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                         std::chrono::milliseconds limit = std::chrono::seconds(30),
                         StdoutTarget stdoutTarget = StdoutTarget::Collected) {
  return Run(program, args, RunOptions{.limit = limit, .stdoutTarget = stdoutTarget});
}

}  // namespace testproc
