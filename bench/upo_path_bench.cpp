// A 20 MiB UPO from the answer's bytes to the saved file, on each road, over loopback TLS against
// the local test gateway: the press as the window and upo-fetch run it, then "Save UPO". Next to
// the time, the peak memory the path adds on top of the answer bytes already held, and the page
// faults of a round: on a virtual machine those are much of a first request's cost.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "app/core/request_outcome.h"
#include "app/core/rio_command.h"
#include "app/core/soap_command.h"
#include "app/core/upo_form.h"
#include "cli/large_block_heap.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/local_gateway_settings.h"
#include "tests/support/pressed_form.h"
#include "tests/support/sample_upo.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_gateway.h"

namespace {

constexpr std::size_t kUpoBytes = 20 * 1024 * 1024;
constexpr int kRounds = 3;
constexpr double kBytesPerMiB = 1024.0 * 1024.0;
constexpr std::int64_t kBytesPerKiB = 1024;

const std::string& LargeAnswer() {
  static const std::string answer = testgw::RequestUpoHttpAnswer(
      testgw::SampleUpo(kUpoBytes), 200, "Dokument przyjęty", testgw::UpoCarrier::EscapedText);
  return answer;
}

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 where there is none.
std::int64_t StatusBytes(std::string_view key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0 && line.size() > key.size() && line[key.size()] == ':') {
      return std::stoll(line.substr(key.size() + 1)) * kBytesPerKiB;
    }
  }
  return 0;
}

std::int64_t MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The kernel's high-water mark of resident memory, started again from the present (Linux).
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void RunLargeUpoPath(benchmark::State& state, testgw::PressFn press) {
  testgw::TestGateway gateway;
  testgw::TempFolder folder("upo-bench");
  const std::string target = (folder.Path() / "upo.xml").string();
  LargeAnswer();

  std::int64_t largestGrowth = 0;
  std::int64_t faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    gateway.Enqueue(testgw::Reaction::Reply(LargeAnswer()));
    // A window of its own each round, and the heap handed back, so that nothing of the round
    // before is there to be reused: each round is a first press, as in a fresh upo-fetch.
    auto form = std::make_unique<app::UpoForm>(testgw::LocalGatewaySettings(gateway.Url()));
    const app::UpoRequest request{.refId = "3a7c1d0e9b8f4a6d2c5e7f8a9b0c1d2e"};
    malloc_trim(0);
    cli::PrepareHeapForLargeBlocks();  // the heap as upo-fetch starts with it
    const std::int64_t before = StatusBytes("VmRSS");
    ResetPeakMemory();
    const std::int64_t faultsBefore = MinorFaults();
    state.ResumeTiming();

    const app::RequestOutcome outcome = press(*form, request);
    // What upo-fetch reads of the outcome: the memo for its report, the UPO's text.
    benchmark::DoNotOptimize(app::MemoText(outcome));
    if (!outcome.upo) state.SkipWithError("no UPO");
    form->XMLDocument1().SaveToFile(target);

    state.PauseTiming();
    faults += MinorFaults() - faultsBefore;
    largestGrowth = std::max(largestGrowth, StatusBytes("VmHWM") - before);
    form.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(LargeAnswer().size()));
  state.counters["peak_added_MiB"] = static_cast<double>(largestGrowth) / kBytesPerMiB;
  state.counters["answer_MiB"] = static_cast<double>(LargeAnswer().size()) / kBytesPerMiB;
  state.counters["minor_faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
}

void BM_LargeUpoSoapRoad(benchmark::State& state) { RunLargeUpoPath(state, &testgw::PressSoap); }
BENCHMARK(BM_LargeUpoSoapRoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kRounds);

void BM_LargeUpoRioRoad(benchmark::State& state) { RunLargeUpoPath(state, &testgw::PressRio); }
BENCHMARK(BM_LargeUpoRioRoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kRounds);

}  // namespace
