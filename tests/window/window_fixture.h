#pragma once
// The Qt application of the test program and a window made for one test.

#include <QApplication>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/tform1.h"

namespace windowtest {

// The one application object of the test program, made on first use.
QApplication& Application();

// The program name the application object was given, as the error box title is made from it.
inline constexpr const char* kProgramName = "test_window";
// Its application title: the name up to the first dot, lower case after the first character.
inline constexpr const char* kErrorBoxTitle = "test_window";

struct ShownBox {
  std::string title;
  std::string text;
};

// A window whose dialog and error box answer from the test instead of the screen.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Application(); }

  // Settings default to endpoints nothing listens on; the gateway tests pass their own.
  app::TForm1& MakeWindow(app::FormSettings settings = Unreachable());
  static app::FormSettings Unreachable();

  template <typename T>
  T& Child(const char* name) {
    T* child = window_->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *child;
  }

  std::unique_ptr<app::TForm1> window_;
  std::vector<ShownBox> errorBoxes_;
  std::vector<std::string> proposedPaths_;
  // What the save dialog answers next; nothing is the user cancelling.
  std::optional<std::string> savePathAnswer_;
  app::SaveFormat saveFormatAnswer_ = app::SaveFormat::kXml;
};

}  // namespace windowtest
