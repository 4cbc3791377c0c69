#pragma once
// `SaveDialog1`, the dialog of "Save UPO".

#include <QFileDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace app {

// The dialog as it is shown: `proposedPath` is the file name it offers.
std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& proposedPath);

// Shows the dialog modally; the full path chosen, or nothing when the user cancelled.
std::optional<std::string> RunSaveDialog(QWidget* parent, const std::string& proposedPath);

// How the window asks for a path; tests put an answer here instead of a modal dialog.
using SaveDialogFn =
    std::function<std::optional<std::string>(QWidget* parent, const std::string& proposedPath)>;

}  // namespace app
