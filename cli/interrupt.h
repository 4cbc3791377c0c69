#pragma once
// Ctrl-C while upo-fetch waits: the run stops and reports what it has, instead of dying.

namespace cli {

// From now on SIGINT only marks the run as interrupted.
void CatchInterrupt();
bool Interrupted();

}  // namespace cli
