// The archive's speed goals: what recording adds to a batch on the soap road, how fast
// `list --nip` answers over 100,000 UPOs and how large their file is, and how many saved files
// `import` takes a second.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/core/request_outcome.h"
#include "app/core/soap_command.h"
#include "app/core/upo_form.h"
#include "archive/core/archive.h"
#include "archive/core/catalogue.h"
#include "archive/core/recorder.h"
#include "archive/core/recording_queue.h"
#include "cli/archive_module.h"
#include "tests/archive/ask_records.h"
#include "tests/archive/postgresql_cluster.h"
#include "tests/archive/receipt_samples.h"
#include "tests/support/gateway_answers.h"
#include "tests/support/local_gateway_settings.h"
#include "tests/support/process_runner.h"
#include "tests/support/sample_upo.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_gateway.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBatch = 200;
constexpr std::size_t kUpoSize = 3 * 1024;
constexpr int kListedUpos = 100000;
constexpr int kImportedFiles = 10000;
constexpr int kFillCommitEvery = 1000;
constexpr std::string_view kSampleRefId = "0f3a9c5e7d2b4a6c8e1f0a2b3c4d5e6f";

std::unique_ptr<archive::Archive> OpenThroughModule(const archive::ArchiveName& name) {
  return std::make_unique<archive::Archive>(
      cli::OpenArchiveConnection(name, archive::OpenMode::CreateIfMissing));
}
std::unique_ptr<archive::Archive> OpenThroughModule(const std::string& file) {
  return OpenThroughModule({archive::ArchiveKind::SqliteFile, file});
}

enum class Backend { Sqlite, Postgresql };

// A PostgreSQL server on this machine for the process's benchmarks, started by the tests' script
// on first use and stopped by it at exit.
class BenchServer {
 public:
  BenchServer() {
    if (std::system((std::string(UPO_TEST_CLUSTER_SCRIPT) + " start " + UPO_TEST_CLUSTER_STATE).c_str()) != 0)
      return;
    std::string why;
    cluster_ = archivetest::RunningCluster(why);
  }
  ~BenchServer() {
    std::system((std::string(UPO_TEST_CLUSTER_SCRIPT) + " stop " + UPO_TEST_CLUSTER_STATE).c_str());
  }
  BenchServer(const BenchServer&) = delete;
  BenchServer& operator=(const BenchServer&) = delete;

  static const std::optional<archivetest::TestCluster>& Cluster() {
    static BenchServer server;
    return server.cluster_;
  }

 private:
  std::optional<archivetest::TestCluster> cluster_;
};

// A new archive named by `folder`: an SQLite file in it, or a database of its own on the server.
std::optional<archive::ArchiveName> NewArchive(Backend backend, const std::string& folder) {
  if (backend == Backend::Sqlite)
    return archive::ArchiveName{archive::ArchiveKind::SqliteFile, folder + "/archive.sqlite"};
  const auto& cluster = BenchServer::Cluster();
  if (!cluster) return std::nullopt;
  // Over TCP without TLS, as a server on the same machine is reached most cheaply.
  return archive::ArchiveName{
      archive::ArchiveKind::Postgresql,
      archivetest::ClusterUri(*cluster, archivetest::DatabaseFor(*cluster, folder), {}, "sslmode=disable")};
}

// The 3 KB sample UPO with a reference number of its own, so that every UPO of a run is new.
std::string DistinctSampleUpo(std::size_t number) {
  std::string upo = testgw::SampleUpo(kUpoSize);
  std::string refId = std::to_string(number);
  refId.insert(0, kSampleRefId.size() - refId.size(), '0');
  upo.replace(upo.find(kSampleRefId), kSampleRefId.size(), refId);
  return upo;
}

// A single-entry receipt of about 3 KB naming its own NIP.
std::string ClientUpo(int number) {
  const std::string refId = "REF-" + std::to_string(number);
  std::string nip = std::to_string(1000000000 + number);
  std::string upo = archivetest::ReceiptWith(refId, archivetest::Entry{.nip = nip});
  const std::string remarks = "  <Uwagi>" +
                              std::string(kUpoSize > upo.size() + 20 ? kUpoSize - upo.size() - 20 : 0, 'u') +
                              "</Uwagi>\n";
  upo.insert(upo.rfind("</Potwierdzenie>"), remarks);
  return upo;
}

enum class Recording {
  None,
  EachAskCommittedInTurn,  // the asking waits for each commit
  Queued,                  // upo-fetch's way: a writer commits while the next asks run
};

// The same batch of 200 asks on the soap road, each UPO new, recorded into an archive or not. A
// recorded batch ends once its last ask is committed. The gateway answers at once, or after
// `answerDelay`: what a gateway across a network takes at the very least, a time in which the asking
// waits and the writer has the processor.
void SoapBatch(benchmark::State& state, Recording recording, Backend backend = Backend::Sqlite,
               std::chrono::milliseconds answerDelay = {}) {
  testgw::TestGateway gateway;
  app::UpoForm form(testgw::LocalGatewaySettings(gateway.Url()));
  testgw::TempFolder temp("archive-bench");
  std::unique_ptr<archive::Archive> archive;
  std::unique_ptr<archive::Recorder> recorder;
  std::unique_ptr<archive::RecordingQueue> queue;
  if (recording != Recording::None) {
    const std::optional<archive::ArchiveName> name = NewArchive(backend, temp.Path().string());
    if (!name) return state.SkipWithError("no PostgreSQL server");
    archive = OpenThroughModule(*name);
  }
  if (recording == Recording::EachAskCommittedInTurn)
    recorder = std::make_unique<archive::Recorder>(*archive);
  if (recording == Recording::Queued) queue = std::make_unique<archive::RecordingQueue>(*archive);
  std::size_t upos = 0;
  double tailMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<testgw::Reaction> reactions;
    for (int i = 0; i < kBatch; ++i) {
      reactions.push_back(testgw::Reaction::Reply(
          testgw::HttpAnswer(
              200, "OK", {"Content-Type: text/xml; charset=utf-8"},
              testgw::RequestUpoResponseEnvelope(DistinctSampleUpo(++upos), 200, "Dokument przyjęty")),
          true));
      reactions.back().delay = answerDelay;
    }
    gateway.Enqueue(std::move(reactions));
    state.ResumeTiming();
    for (int i = 0; i < kBatch; ++i) {
      const std::string refId = "REF-" + std::to_string(upos) + "-" + std::to_string(i);
      const app::RequestOutcome outcome = app::RequestUpoSoap(form, app::UpoRequest{.refId = refId});
      benchmark::DoNotOptimize(app::MemoText(outcome));
      if (!outcome.upo) state.SkipWithError("no UPO");
      if (recording == Recording::None) continue;
      std::string bytes = form.XMLDocument1().FileBytes();
      archive::AskRecord ask = archivetest::AskWithUpo(refId, bytes);
      ask.statusOpis = outcome.statusOpis;
      if (recorder) {
        recorder->Record(ask);
      } else {
        queue->Submit(std::move(ask), std::move(bytes));
        benchmark::DoNotOptimize(queue->TakeFinished());
      }
    }
    if (queue) {
      // What the writer still had to do when the asking was over.
      const auto asked = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(queue->WaitForAll());
      tailMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
  state.counters["per_request_us"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBatch,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["tail_ms"] = tailMs / static_cast<double>(state.iterations());
}

void BM_SoapBatchWithoutArchive(benchmark::State& state) { SoapBatch(state, Recording::None); }
void BM_SoapBatchRecordedEachInTurn(benchmark::State& state) {
  SoapBatch(state, Recording::EachAskCommittedInTurn);
}
void BM_SoapBatchRecorded(benchmark::State& state) { SoapBatch(state, Recording::Queued); }
BENCHMARK(BM_SoapBatchWithoutArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_SoapBatchRecordedEachInTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_SoapBatchRecorded)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
// The same batch recorded into a PostgreSQL server on this machine.
void BM_SoapBatchRecordedPostgresql(benchmark::State& state) {
  SoapBatch(state, Recording::Queued, Backend::Postgresql);
}
BENCHMARK(BM_SoapBatchRecordedPostgresql)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The batches above against a gateway that answers each ask after 1 or 10 ms, as one on the local
// network would, or one a little farther (the tax gateway is tens of milliseconds away): the
// recording of an ask then overlaps the waiting for the next answer.
void SoapBatchAnsweredAfter(benchmark::State& state, Recording recording, Backend backend) {
  SoapBatch(state, recording, backend, std::chrono::milliseconds(state.range(0)));
}
void BM_SoapBatchAnsweredAfterMsWithoutArchive(benchmark::State& state) {
  SoapBatchAnsweredAfter(state, Recording::None, Backend::Sqlite);
}
void BM_SoapBatchAnsweredAfterMsRecorded(benchmark::State& state) {
  SoapBatchAnsweredAfter(state, Recording::Queued, Backend::Sqlite);
}
void BM_SoapBatchAnsweredAfterMsRecordedPostgresql(benchmark::State& state) {
  SoapBatchAnsweredAfter(state, Recording::Queued, Backend::Postgresql);
}
BENCHMARK(BM_SoapBatchAnsweredAfterMsWithoutArchive)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);
BENCHMARK(BM_SoapBatchAnsweredAfterMsRecorded)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);
BENCHMARK(BM_SoapBatchAnsweredAfterMsRecordedPostgresql)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

// Recording alone, without the asking: 200 asks with 3 KB UPOs, each committed in turn or in one
// group, so that a change in what recording costs shows apart from the network's noise.
void RecordAsks(benchmark::State& state, bool grouped) {
  testgw::TempFolder temp("archive-bench-record");
  const auto archive = OpenThroughModule(temp / "archive.sqlite");
  archive::Recorder recorder(*archive);
  std::size_t upos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> bytes;
    std::vector<archive::AskRecord> asks;
    for (int i = 0; i < kBatch; ++i) bytes.push_back(DistinctSampleUpo(++upos));
    for (int i = 0; i < kBatch; ++i)
      asks.push_back(archivetest::AskWithUpo("REF-" + std::to_string(upos - i), bytes[i]));
    std::vector<const archive::AskRecord*> group;
    for (const archive::AskRecord& ask : asks) group.push_back(&ask);
    state.ResumeTiming();
    if (grouped) {
      benchmark::DoNotOptimize(recorder.RecordGroup(group));
    } else {
      for (const archive::AskRecord& ask : asks) benchmark::DoNotOptimize(recorder.Record(ask));
    }
  }
  state.counters["per_ask_us"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBatch,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_RecordAsksEachInTurn(benchmark::State& state) { RecordAsks(state, false); }
void BM_RecordAsksGrouped(benchmark::State& state) { RecordAsks(state, true); }
BENCHMARK(BM_RecordAsksEachInTurn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecordAsksGrouped)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100,000 UPOs of 3 KB, one client each, made once for the process on each back end.
struct FilledArchive {
  explicit FilledArchive(Backend backend) : name(NewArchive(backend, temp.Path().string())) {
    if (!name) return;
    const auto archive = OpenThroughModule(*name);
    archive::Recorder recorder(*archive);
    const auto now = std::chrono::system_clock::now();
    for (int i = 0; i < kListedUpos; ++i) {
      const std::string upo = ClientUpo(i);
      upoBytes += upo.size();
      recorder.Import(upo, now);
      if ((i + 1) % kFillCommitEvery == 0) recorder.CommitImports();
    }
    recorder.CommitImports();
  }
  testgw::TempFolder temp{"archive-bench-list"};
  std::optional<archive::ArchiveName> name;
  std::string file = temp / "archive.sqlite";
  std::size_t upoBytes = 0;

  static FilledArchive& Get(Backend backend = Backend::Sqlite) {
    if (backend == Backend::Postgresql) {
      static FilledArchive onServer(Backend::Postgresql);
      return onServer;
    }
    static FilledArchive filled(Backend::Sqlite);
    return filled;
  }
};

// The library's own time: the filter through the loaded back end, as `list --nip` runs it.
void ListByNip(benchmark::State& state, Backend backend) {
  FilledArchive& filled = FilledArchive::Get(backend);
  if (!filled.name) return state.SkipWithError("no PostgreSQL server");
  const auto archive = OpenThroughModule(*filled.name);
  int client = 0;
  for (auto _ : state) {
    archive::ListFilter filter;
    filter.nip = std::to_string(1000000000 + (client = (client + 7919) % kListedUpos));
    std::size_t found = 0;
    archive::Catalogue(*archive).List(filter, [&](const archive::FilingSummary&) { ++found; });
    if (found != 1) state.SkipWithError("not found");
  }
  if (backend == Backend::Sqlite) {
    state.counters["file_to_upo_bytes"] =
        static_cast<double>(fs::file_size(filled.file)) / static_cast<double>(filled.upoBytes);
  }
}
void BM_ListByNipIn100000(benchmark::State& state) { ListByNip(state, Backend::Sqlite); }
BENCHMARK(BM_ListByNipIn100000)->Unit(benchmark::kMicrosecond);
// The same on a PostgreSQL server on this machine, in real time: the server does the work.
void BM_ListByNipIn100000Postgresql(benchmark::State& state) { ListByNip(state, Backend::Postgresql); }
BENCHMARK(BM_ListByNipIn100000Postgresql)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The whole tool: its CPU time (user and system) from start to exit, as the kernel counts it.
void BM_ListByNipToolIn100000(benchmark::State& state) {
  FilledArchive& filled = FilledArchive::Get();
  const std::string nip = std::to_string(1000000000 + kListedUpos / 2);
  for (auto _ : state) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::freopen("/dev/null", "w", stdout);
      ::execl(UPO_ARCHIVE_PATH, "upo-archive", "--archive", filled.file.c_str(), "list", "--nip", nip.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("upo-archive failed");
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    state.SetIterationTime(cpu);
  }
}
BENCHMARK(BM_ListByNipToolIn100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// `upo-archive import` over a folder of 10,000 saved 3 KB UPOs, into a new archive each time.
void BM_ImportTenThousandFiles(benchmark::State& state) {
  testgw::TempFolder temp("archive-bench-import");
  const fs::path folder = temp.Path() / "saved";
  for (int i = 0; i < kImportedFiles; ++i) {
    const fs::path file = folder / std::to_string(i / 1000) / (std::to_string(i) + ".xml");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << DistinctSampleUpo(static_cast<std::size_t>(i) + 1);
  }
  int run = 0;
  for (auto _ : state) {
    const std::string archiveFile = temp / ("archive-" + std::to_string(++run) + ".sqlite");
    const testproc::ProcessResult imported = testproc::Run(
        UPO_ARCHIVE_PATH, {"--archive", archiveFile, "import", folder.string()}, std::chrono::minutes(5));
    if (imported.exitCode != 0) state.SkipWithError(imported.err.c_str());
  }
  state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kImportedFiles,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportTenThousandFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

namespace {

// Recording alone, without the network: what each ask costs the archive.
void BM_RecordOneAsk(benchmark::State& state) {
  testgw::TempFolder temp("archive-bench-record");
  const auto archive = OpenThroughModule(temp / "archive.sqlite");
  archive::Recorder recorder(*archive);
  std::vector<std::string> upos;
  for (int i = 0; i < 1000; ++i) upos.push_back(DistinctSampleUpo(static_cast<std::size_t>(i) + 1));
  std::size_t next = 0;
  for (auto _ : state) {
    if (next == upos.size()) {
      state.PauseTiming();
      for (std::string& upo : upos) upo = DistinctSampleUpo(++next + 1000000);
      next = 0;
      state.ResumeTiming();
    }
    recorder.Record(archivetest::AskWithUpo("REF-" + std::to_string(next), upos[next]));
    ++next;
  }
}
BENCHMARK(BM_RecordOneAsk)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
