#include "cli/interrupt.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

#include "cli/fetch_run.h"

namespace cli {
namespace {

std::atomic<int> interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free, "counted in a signal handler");

void OnInterrupt(int) {
  if (interrupts.fetch_add(1) == 0) return;
  // Only what is safe in a signal handler: no stream is flushed, no destructor runs.
  ::_exit(kExitInterrupted);
}

}  // namespace

void CatchInterrupt() {
  struct sigaction action {};
  action.sa_handler = &OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a pause or a wait on the gateway returns at once to look at the mark.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
}

bool Interrupted() { return interrupts.load() > 0; }

}  // namespace cli
