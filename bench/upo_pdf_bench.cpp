// The printable receipt of collective UPOs of 1, 5 and 20 MiB (31418 entries at 20 MiB): render
// time, and the peak memory of one rendering in a process of its own.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>

#include "app/upo_document/byte_sink.h"
#include "app/upo_pdf/upo_pdf.h"
#include "tests/support/sample_upo.h"

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;
constexpr double kKiBPerMiB = 1024.0;

// Counts the PDF's bytes and keeps none, so that only the rendering is measured.
class CountingSink final : public app::ByteSink {
 public:
  bool Write(std::string_view bytes) noexcept override {
    count_ += bytes.size();
    return true;
  }
  std::size_t Count() const { return count_; }

 private:
  std::size_t count_ = 0;
};

const testgw::CollectiveUpoText& UpoOfSize(std::int64_t size) {
  static std::map<std::int64_t, testgw::CollectiveUpoText> made;
  auto found = made.find(size);
  if (found == made.end())
    found = made.emplace(size, testgw::CollectiveUpo(static_cast<std::size_t>(size))).first;
  return found->second;
}

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
         static_cast<double>(kMiB);
}

struct PeakMemory {
  double atStart = 0;  // MiB resident when the rendering began
  double peak = 0;     // MiB, the highest resident size while rendering
};

// ru_maxrss only ever grows within a process, so each size is rendered once more in a child of its
// own; what the parent holds (the UPO text, the allocator's free blocks, given back first) counts
// in the child's start.
PeakMemory MeasurePeakInChild(const std::string& upo) {
  malloc_trim(0);
  PeakMemory memory{ResidentMiB(), 0};
  const pid_t child = ::fork();
  if (child == 0) {
    CountingSink sink;
    const bool rendered = app::RenderUpoPdf(app::PdfRenderInput{upo, std::nullopt}, sink);
    ::_exit(rendered ? 0 : 1);
  }
  if (child < 0) return memory;
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    memory.peak = static_cast<double>(usage.ru_maxrss) / kKiBPerMiB;
  }
  return memory;
}

void BM_RenderUpoPdf(benchmark::State& state) {
  const testgw::CollectiveUpoText& upo = UpoOfSize(state.range(0) * kMiB);
  const PeakMemory memory = MeasurePeakInChild(upo.text);
  std::size_t pdfBytes = 0;
  for (auto _ : state) {
    CountingSink sink;
    if (!app::RenderUpoPdf(app::PdfRenderInput{upo.text, std::nullopt}, sink))
      state.SkipWithError("sink refused");
    pdfBytes = sink.Count();
  }
  state.counters["entries"] = static_cast<double>(upo.entries);
  state.counters["upo_MiB"] = static_cast<double>(upo.text.size()) / static_cast<double>(kMiB);
  state.counters["pdf_MiB"] = static_cast<double>(pdfBytes) / static_cast<double>(kMiB);
  state.counters["peak_rss_MiB"] = memory.peak;
  state.counters["render_rss_MiB"] = memory.peak - memory.atStart;
}
BENCHMARK(BM_RenderUpoPdf)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
