// The printable receipt: render time and the peak memory of one rendering in a process of its own.
// - BM_RenderUpoPdf: collective UPOs of 1, 5 and 20 MiB (about 31400 entries at 20 MiB); the time
//   an entry takes shows whether the time grows linearly with the entries.
// - BM_RenderLongValueUpoPdf: one value without blanks of 64 KiB, 1 MiB and as long as an answer
//   body may be (256 MiB); the goal is under 30 s and 512 MiB.
// - BM_RenderHostileUpoPdf: a value of 20 MiB, 100000 attributes (in one element, and spread over
//   elements), elements nested 10000 deep: each renders or fails with its reason, within 60 s and
//   512 MiB.
// bench/pdf_peer.py sets the renderer side by side with wkhtmltopdf on the yardstick's UPOs.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "app/upo_document/byte_sink.h"
#include "app/upo_pdf/upo_pdf.h"
#include "foundation/exception.h"
#include "gateway/soap_https/answer_limits.h"
#include "tests/support/sample_upo.h"

namespace {

constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * kKiB;
constexpr double kKiBPerMiB = 1024.0;
constexpr double kMicrosecondsPerSecond = 1e6;

// Counts the PDF's bytes and pages and keeps none, so that only the rendering is measured.
class CountingSink final : public app::ByteSink {
 public:
  bool Write(std::string_view bytes) noexcept override {
    count_ += bytes.size();
    // Every page is an object of its own: "/Type /Page" (the page tree is "/Type /Pages").
    constexpr std::string_view kPage = "/Type /Page";
    for (std::size_t at = bytes.find(kPage); at != std::string_view::npos; at = bytes.find(kPage, at + 1)) {
      if (at + kPage.size() < bytes.size() && bytes[at + kPage.size()] != 's') ++pages_;
    }
    return true;
  }
  std::size_t Count() const { return count_; }
  std::size_t Pages() const { return pages_; }

 private:
  std::size_t count_ = 0;
  std::size_t pages_ = 0;
};

const testgw::CollectiveUpoText& CollectiveOfSize(std::int64_t size) {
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

// The processor time of this process (both of its own and of the system on its behalf).
double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / kMicrosecondsPerSecond;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct PeakMemory {
  double atStart = 0;  // MiB resident when the rendering began
  double peak = 0;     // MiB, the highest resident size while rendering
};

// ru_maxrss only ever grows within a process, so each case is rendered once more in a child of its
// own; what the parent holds (the UPO text, the allocator's free blocks, given back first) counts
// in the child's start. A rendering that fails with its reason counts as well.
PeakMemory MeasurePeakInChild(const std::string& upo) {
  malloc_trim(0);
  PeakMemory memory{ResidentMiB(), 0};
  const pid_t child = ::fork();
  if (child == 0) {
    CountingSink sink;
    try {
      ::_exit(app::RenderUpoPdf(app::PdfRenderInput{upo, std::nullopt}, sink) ? 0 : 1);
    } catch (const base::Exception&) {
      ::_exit(0);
    }
  }
  if (child < 0) return memory;
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    memory.peak = static_cast<double>(usage.ru_maxrss) / kKiBPerMiB;
  }
  return memory;
}

// Renders `upo` for the benchmark's iterations; a UPO refused with its reason is a result too.
void Render(benchmark::State& state, const std::string& upo) {
  const PeakMemory memory = MeasurePeakInChild(upo);
  CountingSink sink;
  app::PdfNotes notes;
  bool refused = false;
  const double cpuAtStart = CpuSeconds();
  for (auto _ : state) {
    sink = CountingSink();
    try {
      if (!app::RenderUpoPdf(app::PdfRenderInput{upo, std::nullopt}, sink, &notes))
        state.SkipWithError("sink refused");
    } catch (const base::Exception&) {
      refused = true;
    }
  }
  state.counters["cpu_s"] = (CpuSeconds() - cpuAtStart) / static_cast<double>(state.iterations());
  state.counters["upo_MiB"] = static_cast<double>(upo.size()) / static_cast<double>(kMiB);
  state.counters["pdf_MiB"] = static_cast<double>(sink.Count()) / static_cast<double>(kMiB);
  state.counters["pages"] = static_cast<double>(sink.Pages());
  state.counters["values_cut"] = static_cast<double>(notes.valuesCut);
  state.counters["refused"] = refused ? 1 : 0;
  state.counters["peak_rss_MiB"] = memory.peak;
  state.counters["render_rss_MiB"] = memory.peak - memory.atStart;
}

void BM_RenderUpoPdf(benchmark::State& state) {
  const testgw::CollectiveUpoText& upo = CollectiveOfSize(state.range(0) * kMiB);
  Render(state, upo.text);
  const double entries = static_cast<double>(upo.entries);
  state.counters["entries"] = entries;
  state.counters["entries_a_page"] = entries / std::max(1.0, static_cast<double>(state.counters["pages"]));
  state.counters["cpu_us_an_entry"] = state.counters["cpu_s"] * kMicrosecondsPerSecond / entries;
}
BENCHMARK(BM_RenderUpoPdf)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

std::string WithOneValue(std::size_t length) {
  constexpr std::string_view kHead = "<Potwierdzenie><Uwagi>";
  constexpr std::string_view kTail = "</Uwagi></Potwierdzenie>";
  std::string upo;
  upo.reserve(kHead.size() + length + kTail.size());
  return upo.append(kHead).append(length, '7').append(kTail);
}

void BM_RenderLongValueUpoPdf(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  // At the body limit the whole UPO is as long as an answer body may be.
  Render(state, WithOneValue(length < gate::https::kMaxAnswerBodyBytes ? length : length - 64));
}
BENCHMARK(BM_RenderLongValueUpoPdf)
    ->Arg(64 * kKiB)
    ->Arg(kMiB)
    ->Arg(static_cast<std::int64_t>(gate::https::kMaxAnswerBodyBytes))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

std::string WithAttributes(std::size_t attributes, std::size_t perElement) {
  std::string upo = "<Potwierdzenie>";
  for (std::size_t attribute = 0; attribute < attributes; ++attribute) {
    if (attribute % perElement == 0) upo += attribute == 0 ? "<Uwagi" : "/><Uwagi";
    upo += " a" + std::to_string(attribute) + "='" + std::to_string(attribute) + "'";
  }
  return upo + "/></Potwierdzenie>";
}

std::string Nested(std::size_t depth) {
  std::string upo = "<Potwierdzenie>";
  for (std::size_t level = 0; level < depth; ++level) upo += "<a>";
  upo += "dno";
  for (std::size_t level = 0; level < depth; ++level) upo += "</a>";
  return upo + "</Potwierdzenie>";
}

enum class Hostile { kValueOf20MiB, kAttributesInOneElement, kAttributesOver1000Elements, kNested10000Deep };

void BM_RenderHostileUpoPdf(benchmark::State& state) {
  constexpr std::size_t kAttributes = 100000;
  constexpr std::size_t kElements = 1000;
  constexpr std::size_t kDepth = 10000;
  switch (static_cast<Hostile>(state.range(0))) {
    case Hostile::kValueOf20MiB:
      return Render(state, WithOneValue(20 * kMiB));
    case Hostile::kAttributesInOneElement:
      return Render(state, WithAttributes(kAttributes, kAttributes));
    case Hostile::kAttributesOver1000Elements:
      return Render(state, WithAttributes(kAttributes, kAttributes / kElements));
    case Hostile::kNested10000Deep:
      return Render(state, Nested(kDepth));
  }
}
BENCHMARK(BM_RenderHostileUpoPdf)
    ->ArgName("case")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
