#include "cli/large_block_heap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace cli {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;
// glibc's largest threshold: blocks up to it come from the heap instead of mappings of their own.
constexpr int kHeapBlocksUpTo = 32 * kMiB;
constexpr int kNeverTrim = 1024 * kMiB;
// What the heap is grown to ahead of use: room for the buffers of a 20 MiB UPO's request and some.
// Untouched, it costs address space only.
constexpr std::size_t kReservedBlock = 24 * kMiB;  // under kHeapBlocksUpTo, so it comes from the heap
constexpr std::size_t kReservedBlocks = 12;
// The part of the heap left in ordinary pages: more than a run with small receipts ever uses.
constexpr std::size_t kOrdinaryPart = 4 * kMiB;
constexpr std::uintptr_t kHugePage = 2 * kMiB;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = false;  // the sanitizer's allocator is no glibc heap
#else
constexpr bool kOwnAllocator = true;
#endif

void AdviseHugePages(std::uintptr_t from, std::uintptr_t to) {
  const std::uintptr_t first = (from + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = to & ~(kHugePage - 1);
  // Fails harmlessly where the kernel has no transparent huge pages.
  if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

void PrepareHeapForLargeBlocks() {
  mallopt(M_MMAP_THRESHOLD, kHeapBlocksUpTo);
  mallopt(M_TRIM_THRESHOLD, kNeverTrim);
  if (!kOwnAllocator) return;
  // Grows the heap by blocks that are freed again at once: they join the heap's free top, which
  // the threshold above keeps, and every later large block is carved from the advised range.
  std::array<void*, kReservedBlocks> blocks{};
  for (void*& block : blocks) block = std::malloc(kReservedBlock);
  const auto lowest = reinterpret_cast<std::uintptr_t>(blocks.front());
  const auto highest = reinterpret_cast<std::uintptr_t>(blocks.back());
  // Contiguous, as the heap grows upwards; anything else (another allocator) is left alone.
  if (blocks.front() != nullptr && blocks.back() != nullptr && highest > lowest) {
    AdviseHugePages(lowest + kOrdinaryPart, highest + kReservedBlock);
  }
  for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) std::free(*block);
}

}  // namespace cli
