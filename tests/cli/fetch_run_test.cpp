// The run's order of asks and reports, timed by a clock that moves only when slept on.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/fetch_run.h"

namespace cli {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

class FakeClock final : public RunClock {
 public:
  Clock::time_point Now() const override { return now_; }
  void Sleep(Clock::duration span) override { now_ += span; }
  long long Elapsed() const {
    return std::chrono::duration_cast<milliseconds>(now_ - Clock::time_point()).count();
  }

 private:
  Clock::time_point now_{};
};

// What the gateway answers one ask with.
struct Answer {
  std::string status;
  bool received = false;
  bool transient = false;
};
Answer Status(std::string status) { return Answer{std::move(status)}; }
const Answer kReceived{"200", true};
const Answer kConnectionLost{"?", false, true};
const Answer kOtherError{"?"};

struct RunCase {
  const char* name;
  std::vector<std::string> refIds;
  std::map<std::string, std::vector<Answer>> answers;  // in the order they are given
  std::optional<milliseconds> wait;
  milliseconds interval = 1s;
  int interruptDuringAsk = 0;       // 1 for the first ask, ...; 0: never
  std::vector<std::string> events;  // "ask A at 0", "report A 301 at 3000" (milliseconds)
  int exitCode;
};
void PrintTo(const RunCase& entry, std::ostream* out) { *out << entry.name; }

class FetchRunTest : public testing::TestWithParam<RunCase> {};

TEST_P(FetchRunTest, AsksAndReportsInTurn) {
  const RunCase& row = GetParam();
  FakeClock clock;
  std::map<std::string, std::size_t> asked;
  std::vector<std::string> events;
  bool interrupted = false;
  int asks = 0;
  std::ostringstream terminal;
  ProgressLine progress(terminal, false);
  // The middle of the spread: pauses are exactly as scheduled.
  const WaitSchedule schedule(row.interval, [] { return 0.5; });
  RunParts parts{
      .fetch =
          [&](const std::string& refId) {
            events.push_back("ask " + refId + " at " + std::to_string(clock.Elapsed()));
            if (++asks == row.interruptDuringAsk) interrupted = true;
            const std::vector<Answer>& script = row.answers.at(refId);
            const Answer& answer = script.at(std::min(asked[refId]++, script.size() - 1));
            FetchResult result;
            result.refId = refId;
            result.status = answer.status;
            result.upoReceived = answer.received;
            result.transientFailure = answer.transient;
            return result;
          },
      .report =
          [&](const FetchResult& result) {
            events.push_back("report " + result.refId + " " + result.status + " at " +
                             std::to_string(clock.Elapsed()));
          },
      .interrupted = [&] { return interrupted; },
      .clock = clock,
      .schedule = schedule,
      .progress = progress,
  };
  const int exitCode = RunFetches(row.refIds, RunSetup{.road = Road::Soap, .wait = row.wait}, parts);
  EXPECT_EQ(events, row.events);
  EXPECT_EQ(exitCode, row.exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FetchRunTest,
    testing::Values(
        RunCase{"StillProcessingUntilReceived",
                {"A"},
                {{"A", {Status("301"), Status("302"), Status("303"), kReceived}}},
                60s,
                1s,
                0,
                {"ask A at 0", "ask A at 1000", "ask A at 3000", "ask A at 7000", "report A 200 at 7000"},
                kExitAllReceived},
        RunCase{"PausesDoubleUpToFiveMinutes",
                {"A"},
                {{"A", {Status("301"), Status("301"), Status("301"), Status("301"), kReceived}}},
                1h,
                100s,
                0,
                {"ask A at 0", "ask A at 100000", "ask A at 300000", "ask A at 600000", "ask A at 900000",
                 "report A 200 at 900000"},
                kExitAllReceived},
        RunCase{"DeadlinePassesWithTheLastAskAtIt",
                {"A"},
                {{"A", {Status("301")}}},
                10s,
                2s,
                0,
                {"ask A at 0", "ask A at 2000", "ask A at 6000", "ask A at 10000", "report A 301 at 10000"},
                kExitSomeNotReceived},
        RunCase{"BatchReportsInInputOrderOnceEveryOneBeforeIsFinal",
                {"A", "B", "C", "D"},
                {{"A", {Status("301"), kReceived}},
                 {"B", {kReceived}},
                 {"C", {Status("300")}},
                 {"D", {Status("302"), Status("302"), kReceived}}},
                60s,
                1s,
                0,
                {"ask A at 0", "ask B at 0", "ask C at 0", "ask D at 0", "ask A at 1000",
                 "report A 200 at 1000", "report B 200 at 1000", "report C 300 at 1000", "ask D at 1000",
                 "ask D at 3000", "report D 200 at 3000"},
                kExitSomeNotReceived},
        RunCase{"ConnectionLostIsAskedAgain",
                {"A"},
                {{"A", {kConnectionLost, kConnectionLost, kReceived}}},
                60s,
                1s,
                0,
                {"ask A at 0", "ask A at 1000", "ask A at 3000", "report A 200 at 3000"},
                kExitAllReceived},
        RunCase{"OtherErrorIsFinal",
                {"A"},
                {{"A", {kOtherError, kReceived}}},
                60s,
                1s,
                0,
                {"ask A at 0", "report A ? at 0"},
                kExitSomeNotReceived},
        RunCase{"WithoutWaitOneAskEach",
                {"A", "B"},
                {{"A", {Status("301"), kReceived}}, {"B", {kConnectionLost, kReceived}}},
                std::nullopt,
                1s,
                0,
                {"ask A at 0", "report A 301 at 0", "ask B at 0", "report B ? at 0"},
                kExitSomeNotReceived},
        RunCase{"InterruptReportsEveryOneWithItsLastState",
                {"A", "B", "C"},
                {{"A", {Status("301")}}, {"B", {kReceived}}, {"C", {kReceived}}},
                60s,
                1s,
                2,
                {"ask A at 0", "ask B at 0", "report A 301 at 0", "report B 200 at 0", "report C ? at 0"},
                kExitInterrupted}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace cli
