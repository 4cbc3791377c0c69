#include "cli/fetch_run.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "gateway/base/released_string.h"

namespace cli {
namespace {

using Clock = RunClock::Clock;

// How often the progress line's count-down moves, and how soon a sleep notices Ctrl-C.
constexpr auto kProgressTick = std::chrono::seconds(1);
constexpr auto kInterruptCheck = std::chrono::milliseconds(50);
// What the window shows before its first ask.
constexpr std::string_view kNotAskedStatus = "?";

enum class State { NotAsked, Pending, Final };

struct Entry {
  FetchResult last;
  State state = State::NotAsked;
  Clock::time_point nextAsk;
  WaitSchedule::Pause pause{};
};

class Run {
 public:
  Run(const std::vector<std::string>& refIds, const RunSetup& setup, RunParts& parts)
      : refIds_(refIds), setup_(setup), parts_(parts), entries_(refIds.size()) {
    deadline_ = parts_.clock.Now() + setup_.wait.value_or(std::chrono::milliseconds(0));
  }

  int Go() {
    for (std::size_t i = 0; i < refIds_.size() && !parts_.interrupted(); ++i) Ask(i);
    while (!parts_.interrupted()) {
      const std::optional<std::size_t> next = NextPending();
      if (!next) break;
      const Clock::time_point now = parts_.clock.Now();
      if (entries_[*next].nextAsk > now) {
        const auto left = entries_[*next].nextAsk - now;
        ReportReady();
        parts_.progress.Show(Current(std::chrono::ceil<std::chrono::milliseconds>(left)));
        parts_.clock.Sleep(std::min<Clock::duration>(left, kProgressTick));
        continue;
      }
      Ask(*next);
    }
    const bool interrupted = parts_.interrupted();
    if (interrupted) GiveUpTheRest();
    ReportReady(Settling::Wait);
    parts_.progress.Clear();
    if (interrupted) return kExitInterrupted;
    const bool allReceived = std::all_of(entries_.begin(), entries_.end(),
                                         [](const Entry& entry) { return Succeeded(entry.last); });
    return allReceived ? kExitDone : kExitNotAllDone;
  }

 private:
  void Ask(std::size_t index) {
    Entry& entry = entries_[index];
    if (setup_.clearProgressWhileAsking) parts_.progress.Clear();
    FetchResult result = parts_.fetch(refIds_[index]);
    // An ask that Ctrl-C ended before its answer tells nothing new: the last state stands.
    if (result.retry.stopped && parts_.interrupted()) return;
    // An earlier ask of the same number is settled before its result gives way, so that a failure
    // to record it is counted.
    if (parts_.settle) parts_.settle(entry.last, true);
    entry.last = std::move(result);
    const Clock::time_point now = parts_.clock.Now();
    const bool askAgain = setup_.wait && entry.last.askAgain;
    const std::optional<std::chrono::seconds>& retryAfter = entry.last.retry.retryAfter;
    // The gateway's own word on when to ask again is kept; when it points past the deadline,
    // asking earlier would only be refused again.
    const bool retryAfterTooLate = retryAfter && *retryAfter > deadline_ - now;
    if (!askAgain || now >= deadline_ || retryAfterTooLate) {
      entry.state = State::Final;
    } else {
      entry.pause =
          entry.state == State::NotAsked ? parts_.schedule.First() : parts_.schedule.After(entry.pause);
      Clock::time_point earliest = now + entry.pause.length;
      if (retryAfter) earliest = std::max<Clock::time_point>(earliest, now + *retryAfter);
      // The last ask comes at the deadline rather than not at all.
      entry.nextAsk = std::min(earliest, deadline_);
      entry.state = State::Pending;
    }
    ReportReady();
    parts_.progress.Show(Current(std::nullopt));
  }

  // The pending reference number whose pause ends first; the earlier in the input on a tie.
  std::optional<std::size_t> NextPending() const {
    std::optional<std::size_t> next;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].state == State::Pending && (!next || entries_[i].nextAsk < entries_[*next].nextAsk))
        next = i;
    }
    return next;
  }

  enum class Settling { DoNotWait, Wait };

  void ReportReady(Settling settling = Settling::DoNotWait) {
    while (reported_ < entries_.size() && entries_[reported_].state == State::Final) {
      if (parts_.settle && !parts_.settle(entries_[reported_].last, settling == Settling::Wait)) return;
      parts_.progress.Clear();
      parts_.report(entries_[reported_].last);
      // The memo, the UPO's text, is not read again once reported; a batch keeps no UPO it is done with.
      gate::ReleaseString(entries_[reported_].last.memo);
      ++reported_;
    }
  }

  void GiveUpTheRest() {
    for (std::size_t i = reported_; i < entries_.size(); ++i) {
      Entry& entry = entries_[i];
      if (entry.state == State::NotAsked) {
        entry.last.refId = refIds_[i];
        entry.last.road = setup_.road;
        entry.last.status = kNotAskedStatus;
      }
      entry.state = State::Final;
    }
    ReportReady();
  }

  Progress Current(std::optional<std::chrono::milliseconds> nextAsk) const {
    Progress progress;
    progress.total = entries_.size();
    progress.nextAsk = nextAsk;
    for (const Entry& entry : entries_) {
      if (entry.state == State::Final && entry.last.upoReceived) ++progress.received;
      if (entry.state == State::Pending) ++progress.waiting;
    }
    return progress;
  }

  const std::vector<std::string>& refIds_;
  const RunSetup& setup_;
  RunParts& parts_;
  std::vector<Entry> entries_;
  Clock::time_point deadline_;
  std::size_t reported_ = 0;
};

}  // namespace

void SystemRunClock::Sleep(Clock::duration span) {
  const Clock::time_point until = Clock::now() + span;
  while (!interrupted_()) {
    const Clock::time_point now = Clock::now();
    if (now >= until) return;
    std::this_thread::sleep_for(std::min<Clock::duration>(until - now, kInterruptCheck));
  }
}

int RunFetches(const std::vector<std::string>& refIds, const RunSetup& setup, RunParts& parts) {
  return Run(refIds, setup, parts).Go();
}

}  // namespace cli
