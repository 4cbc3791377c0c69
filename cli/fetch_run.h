#pragma once
// A run over the reference numbers: each is asked once, in order; with a wait, those the gateway
// is still processing are asked again as their pauses run out. Each is reported once, in input
// order, as soon as it and every one before it are final or out of time.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/fetch_session.h"
#include "cli/progress_line.h"
#include "cli/wait_schedule.h"

namespace cli {

// The time a run waits by; the tests' clock moves only when slept on.
class RunClock {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~RunClock() = default;
  virtual Clock::time_point Now() const = 0;
  // Sleeps for `span`, or less once the run is interrupted.
  virtual void Sleep(Clock::duration span) = 0;
};

class SystemRunClock final : public RunClock {
 public:
  explicit SystemRunClock(std::function<bool()> interrupted) : interrupted_(std::move(interrupted)) {}
  Clock::time_point Now() const override { return Clock::now(); }
  void Sleep(Clock::duration span) override;

 private:
  std::function<bool()> interrupted_;
};

struct RunParts {
  std::function<FetchResult(const std::string&)> fetch;
  std::function<void(const FetchResult&)> report;
  // Whether a result's recording is done, so that it may be reported; with the flag, waits for it.
  // None: nothing is recorded.
  std::function<bool(FetchResult&, bool)> settle;
  std::function<bool()> interrupted;
  RunClock& clock;
  const WaitSchedule& schedule;
  ProgressLine& progress;
};

struct RunSetup {
  Road road = Road::Rio;
  std::optional<std::chrono::milliseconds> wait;  // none: one ask each
  // Asking writes to the progress line's stream (the verbose log), so the line goes first.
  bool clearProgressWhileAsking = false;
};

// kExitDone, kExitNotAllDone, or kExitInterrupted once interrupted: then every
// reference number not yet reported is reported with its last state (never asked: status "?").
int RunFetches(const std::vector<std::string>& refIds, const RunSetup& setup, RunParts& parts);

}  // namespace cli
