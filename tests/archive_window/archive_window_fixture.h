#pragma once
// Archives for the archive window's tests: a small one with a collective and a signed UPO and a
// pending filing, and the same with 100,000 generated filings beside them, made once.

#include <QApplication>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/archive_window/archive_window.h"
#include "tests/archive/sqlite_file_sql.h"
#include "tests/support/temp_folder.h"

namespace archivewindowtest {

QApplication& Application();

// Reference numbers of the archive's own filings.
inline constexpr const char* kCollective = "COLLECTIVE-1";
inline constexpr const char* kSigned = "SIGNED-1";
inline constexpr const char* kPending = "PENDING-1";

// The small archive, made in `file`.
void MakeSmallArchive(const std::string& file);
// The small archive and the generated filings, made once per test program; not to be written.
const std::string& LargeArchive();
// The collective UPO's bytes and the NIP of its second entry (the first the table does not show).
const std::string& CollectiveUpoBytes();
std::string SecondEntryNip();
// The test PKI's signed UPO, signed by a child process. The window checks signatures through the
// loaded module, which starts xmlsec for itself; a start in this program as well would make the
// second replace the state of the first, which no shutdown then reaches.
std::string SignedUpoFromChild();
using archivetest::CountOf;
using archivetest::RunSql;

struct ShownMessage {
  std::string text;
  bool error = false;
};

class ArchiveWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Application(); }

  // The window over the archive `archiveName` names, as --archive takes it: a file here, a
  // postgresql:// URI for a test against the server the archive tests start.
  app::ArchiveWindow& MakeWindow(const std::string& archiveName, app::ArchiveWindowSettings settings = {});

  template <typename T>
  T& Child(const char* name) {
    T* child = window_->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *child;
  }
  // Selects the row of `refId` among those read; false when none is.
  bool Select(const std::string& refId);
  // Waits (bounded) until the ask under way has finished.
  bool WaitForAsk();

  testgw::TempFolder temp;
  std::unique_ptr<app::ArchiveWindow> window_;
  std::vector<ShownMessage> messages_;
  std::vector<std::string> proposed_;
  std::optional<std::string> saveAnswer_;
  app::AskFn ask_;
};

}  // namespace archivewindowtest
