#pragma once
// How upo-fetch and upo-archive end, for the shell and the scripts that run them.

namespace cli {

// Plain enumerators: they are what `main` returns.
enum ExitStatus : int {
  kExitDone = 0,           // everything asked for was done (for upo-fetch: every UPO received)
  kExitNotAllDone = 1,     // something was not: a UPO not received, a file not written or read
  kExitUsage = 2,          // the command line was wrong
  kExitInterrupted = 130,  // as a shell reports a program ended by Ctrl-C
};

}  // namespace cli
