#pragma once
// Ctrl-C while upo-fetch waits: the first stops the run, which reports what it has instead of
// dying; the second ends the process at once, for a run that is slow to stop.

namespace cli {

// From now on a first SIGINT only marks the run as interrupted, and a second ends the process
// with kExitInterrupted: what was reported is already written (reports flush as they go).
void CatchInterrupt();
bool Interrupted();

}  // namespace cli
