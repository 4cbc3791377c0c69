#include "tests/window/window_fixture.h"

#include <memory>
#include <string>

namespace windowtest {

namespace {

// The application object lives from the first test that needs it to the end of the test run, and
// goes before main() returns: left to static destruction it would outlive parts of Qt it uses.
class QtApplicationEnvironment : public ::testing::Environment {
 public:
  QApplication& Application() {
    if (!application_) {
      // Input that a test queues the way the window system queues it is handed out by Qt's own
      // Unix event dispatcher; the GLib one leaves it waiting.
      qputenv("QT_NO_GLIB", "1");
      application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    return *application_;
  }
  void TearDown() override { application_.reset(); }

 private:
  std::string programName_ = kProgramName;
  int argc_ = 1;
  char* argv_[2] = {programName_.data(), nullptr};
  std::unique_ptr<QApplication> application_;
};

// Google Test takes ownership of the environments it is given.
QtApplicationEnvironment* const qtEnvironment =
    static_cast<QtApplicationEnvironment*>(::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment));

}  // namespace

QApplication& Application() { return qtEnvironment->Application(); }

app::FormSettings WindowTest::Unreachable() {
  app::FormSettings settings;
  settings.productionUrl = "https://127.0.0.1:1/uslugi/dokumenty/";
  settings.testUrl = "https://127.0.0.1:2/uslugi/dokumenty/";
  return settings;
}

app::TForm1& WindowTest::MakeWindow(app::FormSettings settings) {
  app::WindowSeams seams;
  seams.chooseSavePath = [this](QWidget*, const std::string& proposed) {
    proposedPaths_.push_back(proposed);
    return savePathAnswer_ ? std::optional<app::SaveChoice>({*savePathAnswer_, saveFormatAnswer_})
                           : std::nullopt;
  };
  seams.showErrorBox = [this](const std::string& title, const std::string& text) {
    errorBoxes_.push_back({title, text});
  };
  window_ = std::make_unique<app::TForm1>(std::move(settings), std::move(seams));
  return *window_;
}

}  // namespace windowtest
