#pragma once
// `SaveDialog1`, the dialog of "Save UPO". Its first filter, all files, is the default and saves
// the UPO as XML; its second, "PDF (*.pdf)", saves the printable receipt.

#include <QFileDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace app {

enum class SaveFormat { kXml, kPdf };

struct SaveChoice {
  std::string path;
  SaveFormat format = SaveFormat::kXml;
};

// The dialog as it is shown: `proposedPath` is the file name it offers.
std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& proposedPath);

// What the user chose in a dialog that was accepted.
SaveFormat ChosenFormat(const QFileDialog& dialog);

// Shows the dialog modally; the full path and the format chosen, or nothing when the user cancelled.
std::optional<SaveChoice> RunSaveDialog(QWidget* parent, const std::string& proposedPath);

// How the window asks for a path; tests put an answer here instead of a modal dialog.
using SaveDialogFn =
    std::function<std::optional<SaveChoice>(QWidget* parent, const std::string& proposedPath)>;

}  // namespace app
