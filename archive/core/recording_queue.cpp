/*
 * Passes asks from calling threads to a single writer thread through a deque guarded by mutex_.
 * The writer takes a group off the front, has the recorder write it with the lock released, then
 * publishes the outcomes for TakeFinished and WaitForAll to collect. One writer taking from the
 * front keeps outcomes in ticket order. writerWanted_ wakes the writer; changed_ wakes callers
 * blocked on room or on completion.
 */
#include "archive/core/recording_queue.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace archive {

// Stays at one heap address from Submit until it is written, because ask.upoFileBytes refers to
// the upoFileBytes held beside it.
struct RecordingQueue::Waiting {
  std::uint64_t ticket = 0;
  AskRecord ask;
  std::optional<std::string> upoFileBytes;
  std::chrono::steady_clock::time_point submittedAt = std::chrono::steady_clock::now();
  std::size_t Bytes() const { return upoFileBytes ? upoFileBytes->size() : 0; }
};

RecordingQueue::RecordingQueue(Archive& archive, RecordingQueueLimits limits)
    : limits_(limits), recorder_(archive), writer_([this] { WriteUntilStopped(); }) {}

RecordingQueue::~RecordingQueue() {
  {
    // Set under the lock, so the writer cannot miss it between testing its condition and going to
    // sleep.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  writerWanted_.notify_one();
  writer_.join();
}

std::uint64_t RecordingQueue::Submit(AskRecord ask, std::optional<std::string> upoFileBytes) {
  auto entry = std::make_unique<Waiting>(Waiting{0, std::move(ask), std::move(upoFileBytes)});
  // Set once the bytes have their last home: a short string's characters move with it.
  entry->ask.upoFileBytes.reset();
  if (entry->upoFileBytes) entry->ask.upoFileBytes = *entry->upoFileBytes;
  const std::size_t bytes = entry->Bytes();
  std::unique_lock lock(mutex_);
  // One ask alone may be larger than the limit; it waits for an empty queue instead.
  const auto roomFor = [&] {
    // waitingBytes_ still counts the group being written, waiting_ does not. With 60 MiB counted,
    // others waiting and a 64 MiB limit, a 5 MiB UPO has to wait.
    return waiting_.empty() ||
           (waiting_.size() < limits_.waitingAsks && waitingBytes_ + bytes <= limits_.waitingBytes);
  };
  if (!roomFor()) {
    ++waitingCallers_;
    writerWanted_.notify_one();
    changed_.wait(lock, roomFor);
    --waitingCallers_;
  }
  // Numbered under the same lock as the push, and only after any wait, so ticket order is queue
  // order.
  entry->ticket = ++submitted_;
  waitingBytes_ += bytes;
  waiting_.push_back(std::move(entry));
  const std::uint64_t ticket = submitted_;
  // The writer is woken for the first ask of a transaction and for a full one, not for each ask.
  const bool wakeWriter = waiting_.size() == 1 || waiting_.size() >= limits_.asksPerTransaction;
  lock.unlock();
  if (wakeWriter) writerWanted_.notify_one();
  return ticket;
}

std::vector<RecordingQueue::Finished> RecordingQueue::TakeFinished() {
  const std::lock_guard lock(mutex_);
  return std::exchange(finished_, {});
}

std::vector<RecordingQueue::Finished> RecordingQueue::WaitForAll() {
  std::unique_lock lock(mutex_);
  ++waitingCallers_;
  writerWanted_.notify_one();
  // finishedCount_ includes outcomes already taken, so this holds at once when nothing is
  // outstanding, even if nothing was ever submitted.
  changed_.wait(lock, [&] { return finishedCount_ == submitted_; });
  --waitingCallers_;
  return std::exchange(finished_, {});
}

void RecordingQueue::WriteUntilStopped() {
  for (;;) {
    std::vector<std::unique_ptr<Waiting>> group;
    {
      std::unique_lock lock(mutex_);
      writerWanted_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;  // stopping, with nothing left to write
      // Counted from submission: an ask that already waited 30 ms behind the previous group is
      // past a 20 ms gathering and goes in at once.
      writerWanted_.wait_until(lock, waiting_.front()->submittedAt + limits_.gathering, [&] {
        return stopping_ || waitingCallers_ > 0 || waiting_.size() >= limits_.asksPerTransaction;
      });
      const std::size_t taken = std::min(waiting_.size(), limits_.asksPerTransaction);
      for (std::size_t i = 0; i < taken; ++i) {
        group.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
      }
    }
    std::vector<Finished> written = Write(group);
    std::size_t bytes = 0;
    for (const auto& entry : group) bytes += entry->Bytes();
    group.clear();  // the UPOs' bytes go before the asking may go on
    {
      const std::lock_guard lock(mutex_);
      waitingBytes_ -= bytes;
      finishedCount_ += written.size();
      std::move(written.begin(), written.end(), std::back_inserter(finished_));
    }
    // Callers wait here for different conditions, so waking just one could pick one that cannot go
    // on yet.
    changed_.notify_all();
  }
}

std::vector<RecordingQueue::Finished> RecordingQueue::Write(
    const std::vector<std::unique_ptr<Waiting>>& group) {
  std::vector<const AskRecord*> asks;
  asks.reserve(group.size());
  for (const auto& entry : group) asks.push_back(&entry->ask);
  std::vector<GroupedAsk> outcomes;
  // An exception leaving the writer's thread would end the process, so it becomes the outcome of
  // each ask in the group; WaitForAll still sees them all counted.
  try {
    outcomes = recorder_.RecordGroup(asks);
  } catch (const ArchiveError& error) {
    outcomes.assign(group.size(), GroupedAsk{std::nullopt, error});
  } catch (const std::exception& error) {
    outcomes.assign(group.size(), GroupedAsk{std::nullopt, ArchiveError(FaultKind::Other, error.what())});
  }
  std::vector<Finished> finished;
  finished.reserve(group.size());
  for (std::size_t i = 0; i < group.size(); ++i)
    finished.push_back({group[i]->ticket, std::move(outcomes[i])});
  return finished;
}

}  // namespace archive
