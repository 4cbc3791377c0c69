#include "app/window/save_dialog.h"

#include <QStringList>
#include <QWidget>

namespace app {

namespace {
constexpr std::string_view kSaveDialogTitle = "Gdzie zapisać UPO.XML";
constexpr std::string_view kDefaultSuffix = "XML";
}  // namespace

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& proposedPath) {
  auto dialog = std::make_unique<QFileDialog>(parent, QString::fromUtf8(kSaveDialogTitle));
  // Qt's own dialog: the platform ones do not all append the default suffix to a bare name.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setDefaultSuffix(QString::fromLatin1(kDefaultSuffix));
  dialog->setSizeGripEnabled(true);
  dialog->selectFile(proposedPath);
  return dialog;
}

std::optional<std::string> RunSaveDialog(QWidget* parent, const std::string& proposedPath) {
  const std::unique_ptr<QFileDialog> dialog = MakeSaveDialog(parent, QString::fromStdString(proposedPath));
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.first().toStdString();
}

}  // namespace app
