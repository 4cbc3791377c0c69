#pragma once
// The heap of a process that handles UPOs of many megabytes.

namespace cli {

// Call first thing in main, before anything allocates much.
//
// A UPO of many megabytes passes through several buffers of about its size one after another (the
// answer, the parser's copy, its text, the document's text, the memo). Kept in the heap rather than
// in mappings of their own, a freed one serves the next. And the heap's upper part is given to the
// kernel's transparent huge pages ahead of use, so that the first request fills it two megabytes
// a fault instead of four kilobytes: on a virtual machine each fault and each TLB miss is dear, and
// without this the first request of a process costs several times a later one. The lower part,
// all that a run with small receipts touches, stays in ordinary pages, so such a run is not made
// larger. Where huge pages are switched off the advice is void and nothing else changes.
void PrepareHeapForLargeBlocks();

}  // namespace cli
