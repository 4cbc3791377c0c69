// Google Benchmark's main, with the allocator told to keep the memory it has. On a virtual
// machine a fresh page costs a fault that can outweigh the parsing itself, and glibc's default
// of giving large blocks back after each iteration made figures swing by a factor of three from
// run to run. Both sides of every comparison run under the same settings.

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {
constexpr int kKeepBlocksUpTo = 32 * 1024 * 1024;  // glibc's largest mmap threshold
constexpr int kNeverTrim = 1024 * 1024 * 1024;
}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, kKeepBlocksUpTo);
  mallopt(M_TRIM_THRESHOLD, kNeverTrim);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
