// The run's order of asks and reports, timed by a clock that moves only when slept on.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/fetch_run.h"
#include "gateway/contract/gate_status.h"

namespace cli {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Time stands still except in Sleep, which adds the span and returns at once. Runs of many minutes
// therefore take no real time, and the moment of each ask is exact.
class FakeClock final : public RunClock {
 public:
  Clock::time_point Now() const override { return now_; }
  void Sleep(Clock::duration span) override { now_ += span; }
  // Counts from the default time_point, which is also where `now_` starts, so a new clock reads 0.
  long long Elapsed() const {
    return std::chrono::duration_cast<milliseconds>(now_ - Clock::time_point()).count();
  }

 private:
  Clock::time_point now_{};
};

// What the gateway answers one ask with.
struct Answer {
  // The status is what the report shows; whether the number is asked again follows from it
  // together with `transient`, in the fetch part of the test below.
  std::string status;
  bool received = false;
  bool transient = false;
  std::optional<std::chrono::seconds> retryAfter{};
  bool stopped = false;
};
Answer Status(std::string status) { return Answer{std::move(status)}; }
// Neither transient nor still processing, so this answer is final for its number.
const Answer kReceived{"200", true};
const Answer kConnectionLost{"?", false, true};
// It has the same `?` status as kConnectionLost, but `transient` stays false, so it is reported
// after a single ask.
const Answer kOtherError{"?"};
// A proxy answering for the gateway (HTTP 503), asking to be left alone for a while.
Answer BusyFor(std::chrono::seconds retryAfter) { return Answer{"?", false, true, retryAfter}; }
// An ask Ctrl-C ended before its answer.
const Answer kStopped{"stopped", false, false, std::nullopt, true};

struct RunCase {
  const char* name;
  std::vector<std::string> refIds;
  std::map<std::string, std::vector<Answer>> answers;  // in the order they are given
  // Without a value each number is asked once and reported before the next one is asked. With a
  // value it is the time from the start of the run to the deadline.
  std::optional<milliseconds> wait;
  milliseconds interval = 1s;
  int interruptDuringAsk = 0;       // 1 for the first ask, ...; 0: never
  std::vector<std::string> events;  // "ask A at 0", "report A 301 at 3000" (milliseconds)
  int exitCode;
};
// GoogleTest finds this overload through the type's namespace, so it must stay in the same one as
// RunCase. Without it a failure would print the raw bytes of the row.
void PrintTo(const RunCase& entry, std::ostream* out) { *out << entry.name; }

class FetchRunTest : public testing::TestWithParam<RunCase> {};

TEST_P(FetchRunTest, AsksAndReportsInTurn) {
  const RunCase& row = GetParam();
  FakeClock clock;
  // The number of asks made so far for each reference number, which is also the index of its next
  // scripted answer. A number not yet in the map starts at 0.
  std::map<std::string, std::size_t> asked;
  std::vector<std::string> events;
  bool interrupted = false;
  int asks = 0;
  std::ostringstream terminal;
  // Made with false, the line writes nothing; the run still needs one to report its counts to.
  ProgressLine progress(terminal, false);
  // The middle of the spread: pauses are exactly as scheduled.
  const WaitSchedule schedule(row.interval, [] { return 0.5; });
  // The lambdas hold references to the locals above, so `parts` must not outlive this test body.
  // Designated initializers have to follow the order in which RunParts declares its members.
  RunParts parts{
      .fetch =
          [&](const std::string& refId) {
            // The event is noted before the answer is chosen. The clock does not move during an
            // ask, so all asks of one round carry the same time.
            events.push_back("ask " + refId + " at " + std::to_string(clock.Elapsed()));
            // The count is raised before the comparison, so the first ask is 1 and a row's 0 never
            // matches. The flag goes up while the ask is under way, and its answer is still
            // returned: in the row interrupted at ask 2, B's 200 is reported although the
            // interrupt came during that very ask.
            if (++asks == row.interruptDuringAsk) interrupted = true;
            const std::vector<Answer>& script = row.answers.at(refId);
            // Once the script runs out its last answer repeats, so a single `301` stands for a
            // gateway that never finishes. The index is taken before it is raised: the first ask
            // reads entry 0. A script must have at least one answer, or at() throws.
            const Answer& answer = script.at(std::min(asked[refId]++, script.size() - 1));
            FetchResult result;
            result.refId = refId;
            result.status = answer.status;
            result.upoReceived = answer.received;
            result.retry.worthAskingAgain = answer.transient;
            result.retry.retryAfter = answer.retryAfter;
            // A stopped ask brings no new state. In the last row A was answered `301` and then
            // stopped, and the report must say `301`, not `stopped`.
            result.retry.stopped = answer.stopped;
            // As the commands judge an answer: the gateway still processing, or a failure on the way.
            result.askAgain = answer.transient || gate::gate_status::IsStillProcessing(answer.status);
            return result;
          },
      .report =
          [&](const FetchResult& result) {
            // The time here is that of the report, which can be later than the ask that brought
            // the answer.
            events.push_back("report " + result.refId + " " + result.status + " at " +
                             std::to_string(clock.Elapsed()));
          },
      .settle = nullptr,
      .interrupted = [&] { return interrupted; },
      .clock = clock,
      .schedule = schedule,
      .progress = progress,
  };
  const int exitCode = RunFetches(row.refIds, RunSetup{.road = Road::Soap, .wait = row.wait}, parts);
  // One list holds asks and reports together, so it checks their order as well as their times. In
  // the batch row B is received at 0 but reported at 1000, because A comes before it in the input
  // and was still open until then. D is asked again only after the three reports that A's answer
  // released.
  EXPECT_EQ(events, row.events);
  EXPECT_EQ(exitCode, row.exitCode);
}

// With a 100 s interval the pauses are 100, 200, 300 and 300 s, as the doubled 400 is cut to five
// minutes: asks fall at 0, 100, 300, 600 and 900 s. With 2 s and a 10 s wait, the third pause of 8
// s would end at 14 s, so it is cut to the deadline. A Retry-After of 9 s received at 1 s lands on
// the deadline and gets its ask; one of 10 s would land at 11 s, so that number is final at once.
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
                kExitDone},
        RunCase{"PausesDoubleUpToFiveMinutes",
                {"A"},
                {{"A", {Status("301"), Status("301"), Status("301"), Status("301"), kReceived}}},
                1h,
                100s,
                0,
                {"ask A at 0", "ask A at 100000", "ask A at 300000", "ask A at 600000", "ask A at 900000",
                 "report A 200 at 900000"},
                kExitDone},
        RunCase{"DeadlinePassesWithTheLastAskAtIt",
                {"A"},
                {{"A", {Status("301")}}},
                10s,
                2s,
                0,
                {"ask A at 0", "ask A at 2000", "ask A at 6000", "ask A at 10000", "report A 301 at 10000"},
                kExitNotAllDone},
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
                kExitNotAllDone},
        RunCase{"ConnectionLostIsAskedAgain",
                {"A"},
                {{"A", {kConnectionLost, kConnectionLost, kReceived}}},
                60s,
                1s,
                0,
                {"ask A at 0", "ask A at 1000", "ask A at 3000", "report A 200 at 3000"},
                kExitDone},
        RunCase{"GatewayStatus102IsStillProcessing",
                {"A"},
                {{"A", {Status("102"), Status("102"), kReceived}}},
                60s,
                1s,
                0,
                {"ask A at 0", "ask A at 1000", "ask A at 3000", "report A 200 at 3000"},
                kExitDone},
        RunCase{"RetryAfterLongerThanThePauseIsWaitedOut",
                {"A"},
                {{"A", {BusyFor(5s), kReceived}}},
                60s,
                1s,
                0,
                {"ask A at 0", "ask A at 5000", "report A 200 at 5000"},
                kExitDone},
        RunCase{"RetryAfterShorterThanThePauseLeavesThePause",
                {"A"},
                {{"A", {BusyFor(1s), BusyFor(1s), kReceived}}},
                60s,
                2s,
                0,
                {"ask A at 0", "ask A at 2000", "ask A at 6000", "report A 200 at 6000"},
                kExitDone},
        RunCase{"RetryAfterReachingTheDeadlineGetsTheLastAskAtIt",
                {"A"},
                {{"A", {kConnectionLost, BusyFor(9s), kReceived}}},
                10s,
                1s,
                0,
                {"ask A at 0", "ask A at 1000", "ask A at 10000", "report A 200 at 10000"},
                kExitDone},
        RunCase{"RetryAfterPastTheDeadlineEndsTheAsksAtOnce",
                {"A", "B"},
                {{"A", {kConnectionLost, BusyFor(10s)}}, {"B", {Status("301"), kReceived}}},
                10s,
                1s,
                0,
                {"ask A at 0", "ask B at 0", "ask A at 1000", "report A ? at 1000", "ask B at 1000",
                 "report B 200 at 1000"},
                kExitNotAllDone},
        RunCase{"OtherErrorIsFinal",
                {"A"},
                {{"A", {kOtherError, kReceived}}},
                60s,
                1s,
                0,
                {"ask A at 0", "report A ? at 0"},
                kExitNotAllDone},
        RunCase{"WithoutWaitOneAskEach",
                {"A", "B"},
                {{"A", {Status("301"), kReceived}}, {"B", {kConnectionLost, kReceived}}},
                std::nullopt,
                1s,
                0,
                {"ask A at 0", "report A 301 at 0", "ask B at 0", "report B ? at 0"},
                kExitNotAllDone},
        RunCase{"InterruptReportsEveryOneWithItsLastState",
                {"A", "B", "C"},
                {{"A", {Status("301")}}, {"B", {kReceived}}, {"C", {kReceived}}},
                60s,
                1s,
                2,
                {"ask A at 0", "ask B at 0", "report A 301 at 0", "report B 200 at 0", "report C ? at 0"},
                kExitInterrupted},
        RunCase{"AnAskStoppedByTheInterruptKeepsTheLastState",
                {"A", "B"},
                {{"A", {Status("301"), kStopped}}, {"B", {Status("302")}}},
                60s,
                1s,
                3,
                {"ask A at 0", "ask B at 0", "ask A at 1000", "report A 301 at 1000", "report B 302 at 1000"},
                kExitInterrupted}),
    [](const auto& param) { return std::string(param.param.name); });

// Recording runs beside the asking: a result goes out only once its commit is done, and the run
// waits for the last ones before it ends. The writer here finishes an ask only when the run
// waits for it, or, for `quick`, at once.
TEST(FetchRunRecording, AResultIsReportedOnlyOnceItsRecordingIsDone) {
  FakeClock clock;
  // These events carry no times, since only the order of asking, recording and reporting matters
  // here.
  std::vector<std::string> events;
  std::ostringstream terminal;
  ProgressLine progress(terminal, false);
  const WaitSchedule schedule(1s, [] { return 0.5; });
  const std::set<std::string> quick = {"A"};
  std::map<std::string, int> asked;
  RunParts parts{
      .fetch =
          [&](const std::string& refId) {
            events.push_back("ask " + refId);
            FetchResult result;
            result.refId = refId;
            // The `||` stops early for A and C, which are received at their first ask. Only B is
            // counted: its first ask gives 1, not above 1, so it is still processing, and its
            // second gives 2 and is received.
            result.upoReceived = refId != "B" || ++asked[refId] > 1;
            result.status = result.upoReceived ? "200" : "301";
            result.askAgain = !result.upoReceived;
            // Any ticket other than 0 means a recording is still under way. B's first answer gets
            // one too, although it is not the final one.
            result.archiveTicket = 1;
            return result;
          },
      .report = [&](const FetchResult& result) { events.push_back("report " + result.refId); },
      .settle =
          [&](FetchResult& result, bool wait) {
            // Nothing is left to record, so a repeated call for a settled result returns true and
            // adds no event.
            if (result.archiveTicket == 0) return true;
            // A call that does not wait may come back unfinished: false tells the run to keep the
            // result and settle it later.
            if (!wait && !quick.contains(result.refId)) return false;
            events.push_back(std::string(wait ? "waited for " : "recorded ") + result.refId);
            result.archived = true;
            // Clearing the ticket marks this one result as settled; another result for the same
            // number keeps its own.
            result.archiveTicket = 0;
            return true;
          },
      .interrupted = [] { return false; },
      .clock = clock,
      .schedule = schedule,
      .progress = progress,
  };
  const int exitCode = RunFetches({"A", "B", "C"}, RunSetup{.road = Road::Soap, .wait = 60s}, parts);
  // A is recorded at once and so reported before B is asked. C is ready after its first ask but
  // stays behind B. `waited for B` comes twice because both asks of B left a ticket, and both are
  // settled before B is reported.
  EXPECT_EQ(events, (std::vector<std::string>{"ask A", "recorded A", "report A", "ask B", "ask C", "ask B",
                                              "waited for B", "waited for B", "report B", "waited for C",
                                              "report C"}));
  EXPECT_EQ(exitCode, kExitDone);
}

}  // namespace
}  // namespace cli
