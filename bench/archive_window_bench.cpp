// The archive window over 100,000 filings: how long it takes to open (the archive opened, the
// filters' lists and the first page read, the widgets made), and how long a keystroke in the search
// takes to bring the table up to date. The goals: under 300 ms and under 50 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <memory>

#include "app/archive_window/archive_window.h"
#include "archive/core/archive.h"
#include "archive/core/recorder.h"
#include "archive/core/write_transaction.h"
#include "cli/archive_module.h"
#include "tests/archive/ask_records.h"
#include "tests/archive/receipt_samples.h"
#include "tests/support/generated_filings.h"
#include "tests/support/temp_folder.h"

namespace {

QApplication& Application() {
  static int argc = 1;
  static char name[] = "bench_upo";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication application(argc, argv);
  return application;
}

const std::string& LargeArchive() {
  static const testgw::TempFolder folder("upo-window-bench");
  static const std::string file = [] {
    const std::string path = folder / "large.sqlite";
    archive::Archive opened(cli::OpenArchiveConnection({archive::ArchiveKind::SqliteFile, path},
                                                       archive::OpenMode::CreateIfMissing));
    const std::string upo = archivetest::ReceiptWith("BENCH-1");
    archive::Recorder(opened).Record(archivetest::AskWithUpo("BENCH-1", upo));
    archive::WriteTransaction transaction(opened.Db());
    opened.Db().Execute(testgw::kGenerateFilingsSql);
    transaction.Commit();
    return path;
  }();
  return file;
}

std::unique_ptr<app::ArchiveWindow> OpenWindow() {
  app::ArchiveWindowSettings settings;
  settings.archive = LargeArchive();
  app::ArchiveWindowSeams seams;
  seams.showMessage = [](const std::string& text, bool) { throw std::runtime_error(text); };
  seams.environment = [](const char*) { return std::optional<std::string>(); };
  return std::make_unique<app::ArchiveWindow>(std::move(settings), std::move(seams));
}

void BM_ArchiveWindowOpensOn100000(benchmark::State& state) {
  Application();
  LargeArchive();
  for (auto _ : state) {
    std::unique_ptr<app::ArchiveWindow> window = OpenWindow();
    window->show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(window->Model().rowCount());
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ArchiveWindowOpensOn100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Typing a NIP one key at a time, then taking it back: each key a new search of the whole table.
void BM_ArchiveWindowSearchKeystrokeOn100000(benchmark::State& state) {
  Application();
  std::unique_ptr<app::ArchiveWindow> window = OpenWindow();
  window->show();
  QApplication::processEvents();
  QLineEdit* search = window->findChild<QLineEdit*>(QStringLiteral("search"));
  const QString typed = QStringLiteral("100079");
  int position = 0;
  for (auto _ : state) {
    position = position % (2 * static_cast<int>(typed.size())) + 1;
    const int length = position <= typed.size() ? position : 2 * static_cast<int>(typed.size()) - position;
    search->setText(typed.left(length));
    QApplication::processEvents();
    benchmark::DoNotOptimize(window->Model().rowCount());
  }
}
BENCHMARK(BM_ArchiveWindowSearchKeystrokeOn100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
