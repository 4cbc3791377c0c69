#pragma once
// Records asks on a thread of its own while the caller goes on asking. Asks that come within a
// short while of each other go in together, in one transaction, each whole or not at all: a commit
// for many asks is what keeps recording a small part of a batch. An ask is finished only once its
// transaction is committed, so a caller that reports asks as they finish reports none that a
// crash could still lose.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/core/archive.h"
#include "archive/core/ask_record.h"
#include "archive/core/recorder.h"

namespace archive {

struct RecordingQueueLimits {
  // Submit waits while this many asks, or this many bytes of their UPOs, wait to be written: a
  // writer that falls behind holds back the asking rather than the memory growing.
  std::size_t waitingAsks = 256;
  std::size_t waitingBytes = std::size_t{64} << 20;
  // Asks a transaction takes at most.
  std::size_t asksPerTransaction = 64;
  // How long the first ask of a transaction waits for others to share its commit, unless a
  // caller waits for it or the transaction is full. A commit costs several times an ask's own
  // rows, and a writer woken for every ask disturbs the asking more than one woken now and then.
  std::chrono::milliseconds gathering{20};
};

class RecordingQueue {
 public:
  struct Finished {
    std::uint64_t ticket = 0;
    GroupedAsk outcome;
  };

  // Only the queue's writer uses `archive` until the queue is gone. Raises ArchiveError when the
  // archive's statements cannot be prepared.
  explicit RecordingQueue(Archive& archive, RecordingQueueLimits limits = {});
  // Records what still waits, then ends the writer.
  ~RecordingQueue();
  RecordingQueue(const RecordingQueue&) = delete;
  RecordingQueue& operator=(const RecordingQueue&) = delete;

  // Hands `ask` to the writer with the bytes of its UPO, if one came (the queue keeps them until
  // they are written; `ask.upoFileBytes` is set to them). Gives the ask's ticket, counted from 1.
  std::uint64_t Submit(AskRecord ask, std::optional<std::string> upoFileBytes);
  // The asks finished since the last call, in the order submitted; does not wait.
  std::vector<Finished> TakeFinished();
  // Waits until every ask submitted is finished, then gives those not taken yet.
  std::vector<Finished> WaitForAll();

 private:
  struct Waiting;
  void WriteUntilStopped();
  std::vector<Finished> Write(const std::vector<std::unique_ptr<Waiting>>& group);

  const RecordingQueueLimits limits_;
  Recorder recorder_;
  std::mutex mutex_;
  std::condition_variable changed_;       // an ask finished, or room was made
  std::condition_variable writerWanted_;  // the writer has an ask to start on, or must not wait
  std::deque<std::unique_ptr<Waiting>> waiting_;
  std::size_t waitingBytes_ = 0;
  std::vector<Finished> finished_;
  std::uint64_t submitted_ = 0;
  std::uint64_t finishedCount_ = 0;
  int waitingCallers_ = 0;  // in Submit for room, or in WaitForAll: the writer gathers no longer
  bool stopping_ = false;
  std::thread writer_;  // last: it starts once everything it uses is made
};

}  // namespace archive
