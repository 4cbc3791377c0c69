/*
 * Gives the window tests one shared QApplication, archives written through the recorder, and a
 * window whose dialogs are replaced by callbacks into the fixture. The large archive is the small
 * one plus generated rows, built on the first call and reused afterwards. MakeWindow has to run
 * before Select, WaitForAsk or a look at a control. A test sets ask_ before MakeWindow, which
 * hands it over there, while saveAnswer_ may change later because its callback reads it at each
 * call.
 */
#include "tests/archive_window/archive_window_fixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "archive/core/archive.h"
#include "archive/core/recorder.h"
#include "archive/sqlite/sqlite_connection.h"
#include "tests/archive/ask_records.h"
#include "tests/archive/receipt_samples.h"
#include "tests/support/generated_filings.h"
#include "tests/support/signed_upo.h"

namespace archivewindowtest {
namespace {

// The application is made on first use, and TearDown destroys it inside RUN_ALL_TESTS rather than
// during static destruction.
class QtApplicationEnvironment : public ::testing::Environment {
 public:
  QApplication& Get() {
    if (!application_) application_ = std::make_unique<QApplication>(argc_, argv_);
    return *application_;
  }
  void TearDown() override { application_.reset(); }

 private:
  // QApplication keeps referring to argc_ and argv_, and argv_ points into programName_. Declared
  // in this order, they are built before the application and destroyed after it.
  std::string programName_ = "test_archive_window";
  int argc_ = 1;
  char* argv_[2] = {programName_.data(), nullptr};
  std::unique_ptr<QApplication> application_;
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership, so
// nothing here deletes it.
QtApplicationEnvironment* const qtEnvironment =
    static_cast<QtApplicationEnvironment*>(::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment));

}  // namespace

QApplication& Application() { return qtEnvironment->Get(); }

std::string SignedUpoFromChild() {
  const testgw::UpoSigningPki& pki = testgw::UpoSigningPki::Get();  // made here: the child shares its keys
  int ends[2];
  if (::pipe(ends) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    // Stays 1 if signing throws, so the swallowed exception still reaches the parent as a failed
    // exit.
    int status = 1;
    try {
      const std::string upo = pki.SignedUpo();
      // A short write counts as failure, so the parent does not accept a cut-off UPO.
      status = ::write(ends[1], upo.data(), upo.size()) == static_cast<ssize_t>(upo.size()) ? 0 : 1;
    } catch (...) {
    }
    ::_exit(status);  // no exit handlers: the child's xmlsec goes with it
  }
  ::close(ends[1]);
  // Read to the end before waitpid: a UPO larger than the pipe's buffer would block the child in
  // write while the parent waited for its exit.
  std::string upo;
  char buffer[4096];
  // Bounded: the child's write ends, and the pipe with it, when the child exits.
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    upo.append(buffer, static_cast<std::size_t>(got));
  ::close(ends[0]);
  int status = 0;
  // A failed fork ends here too: with the write end closed, the read above stops at once with
  // nothing.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the child could not sign the UPO");
  return upo;
}

const std::string& CollectiveUpoBytes() {
  static const std::string bytes = [] {
    std::vector<archivetest::Entry> entries(3);
    entries[0].nip = "5260001246";
    entries[1].nip = "7770001111";
    entries[1].form = "CIT-8";
    entries[2].nip = "8880002222";
    entries[2].form = "VAT-7";
    return archivetest::ReceiptWith(kCollective, entries);
  }();
  return bytes;
}

// Has to stay equal to entries[1].nip above, or the searches for it find nothing.
std::string SecondEntryNip() { return "7770001111"; }

// The order of recording matters: the pending filing goes in last, and a test expects it in the
// table's first row.
void MakeSmallArchive(const std::string& file) {
  archive::Archive opened(archive::sqlite::OpenSqliteArchive(file, archive::OpenMode::CreateIfMissing));
  archive::Recorder recorder(opened);
  recorder.Record(archivetest::AskWithUpo(kCollective, CollectiveUpoBytes()));
  const std::string signedUpo = SignedUpoFromChild();
  recorder.Record(archivetest::AskWithUpo(kSigned, signedUpo, "test"));
  archive::AskRecord pending = archivetest::AskWithoutUpo(kPending, "301", "test");
  pending.language = "en";
  pending.retryAfter = std::chrono::hours(1);
  recorder.Record(pending);
}

const std::string& LargeArchive() {
  static const testgw::TempFolder folder("upo-archive-window");
  static const std::string file = [] {
    const std::string path = folder / "large.sqlite";
    MakeSmallArchive(path);
    // One transaction for the whole load spares SQLite a commit per statement. The generated SQL
    // must end its last statement and hold no BEGIN of its own.
    RunSql(path, std::string("BEGIN;") + testgw::kGenerateFilingsSql + "COMMIT;");
    return path;
  }();
  return file;
}

app::ArchiveWindow& ArchiveWindowTest::MakeWindow(const std::string& archiveName,
                                                  app::ArchiveWindowSettings settings) {
  // Replaces whatever archive the caller's settings named.
  settings.archive = archiveName;
  app::ArchiveWindowSeams seams;
  seams.ask = ask_;
  seams.chooseSavePath = [this](QWidget*, const std::string&, const std::string& proposed,
                                const std::string&) {
    proposed_.push_back(proposed);
    return saveAnswer_;
  };
  seams.showMessage = [this](const std::string& text, bool error) { messages_.push_back({text, error}); };
  // Reports each variable as unset, so the environment of the machine running the tests does not
  // reach the window through this seam.
  seams.environment = [](const char*) { return std::optional<std::string>(); };
  window_ = std::make_unique<app::ArchiveWindow>(std::move(settings), std::move(seams));
  return *window_;
}

bool ArchiveWindowTest::Select(const std::string& refId) {
  // Looks at the loaded rows and fetches no further page, so a filing beyond them gives false.
  app::FilingModel& model = window_->Model();
  for (int row = 0; row < model.rowCount(); ++row) {
    if (model.RowAt(row)->refId == refId) {
      Child<QTableView>("filings").selectRow(row);
      return true;
    }
  }
  return false;
}

bool ArchiveWindowTest::WaitForAsk() {
  // Bounded: at most 200 rounds of 100 ms.
  for (int round = 0; round < 200 && window_->Asking(); ++round) {
    QEventLoop loop;
    // Ends the round even if the signal does not come; Asking() then decides whether another
    // follows, for 20 seconds at most.
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    QObject::connect(window_.get(), &app::ArchiveWindow::AskFinished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return !window_->Asking();
}

}  // namespace archivewindowtest
