/*
 * Builds a save dialog whose name filter decides the format, runs it modally and returns the
 * chosen path with that format. While it is open, a filter the user picks goes through
 * FollowFilter, which brings the default suffix and the typed name's extension into line. After
 * acceptance the format is read from the filter, not from the path, so a name typed with .pdf
 * under all files still counts as XML.
 */
#include "app/window/save_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

namespace app {

namespace {
constexpr std::string_view kSaveDialogTitle = "Gdzie zapisać UPO.XML";
constexpr std::string_view kDefaultSuffix = "XML";
constexpr std::string_view kAllFilesFilter = "Wszystkie pliki (*)";
constexpr std::string_view kPdfFilter = "PDF (*.pdf)";
constexpr std::string_view kPdfSuffix = "pdf";

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The name typed so far, with the extension that goes with the filter now chosen: ".pdf" for the
// PDF filter, and back to the default extension when the user returns to all files.
void FollowFilter(QFileDialog& dialog, SaveFormat format) {
  const bool pdf = format == SaveFormat::kPdf;
  dialog.setDefaultSuffix(Q(pdf ? kPdfSuffix : kDefaultSuffix));
  const QStringList typed = dialog.selectedFiles();
  if (typed.isEmpty()) return;
  const QFileInfo file(typed.first());
  // With no name typed the selection can be the folder itself, which must not be given an
  // extension.
  if (file.fileName().isEmpty() || file.isDir()) return;
  const bool namedPdf = file.suffix().compare(Q(kPdfSuffix), Qt::CaseInsensitive) == 0;
  if (pdf && !namedPdf) {
    // Only the last extension gives way: UPO.XML becomes UPO.pdf, a.b.xml becomes a.b.pdf.
    const QString stem = file.suffix().isEmpty() ? file.fileName() : file.completeBaseName();
    dialog.selectFile(file.dir().filePath(stem + "." + Q(kPdfSuffix)));
  } else if (!pdf && namedPdf) {
    dialog.selectFile(file.dir().filePath(file.completeBaseName() + "." + Q(kDefaultSuffix)));
  }
}

}  // namespace

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& proposedPath) {
  // The caller owns the dialog even though it has a parent: deleting it first takes it off the
  // parent's list, so it is not deleted twice.
  auto dialog = std::make_unique<QFileDialog>(parent, QString::fromUtf8(kSaveDialogTitle));
  // Qt's own dialog: the platform ones do not all append the default suffix to a bare name.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilters({Q(kAllFilesFilter), Q(kPdfFilter)});
  dialog->selectNameFilter(Q(kAllFilesFilter));
  dialog->setDefaultSuffix(QString::fromLatin1(kDefaultSuffix));
  dialog->setSizeGripEnabled(true);
  dialog->selectFile(proposedPath);
  QFileDialog* shown = dialog.get();
  // The dialog is also the connection's context object, so the connection ends with it and the
  // captured pointer cannot outlive it.
  QObject::connect(shown, &QFileDialog::filterSelected, shown, [shown](const QString& filter) {
    FollowFilter(*shown, filter == Q(kPdfFilter) ? SaveFormat::kPdf : SaveFormat::kXml);
  });
  return dialog;
}

SaveFormat ChosenFormat(const QFileDialog& dialog) {
  return dialog.selectedNameFilter() == Q(kPdfFilter) ? SaveFormat::kPdf : SaveFormat::kXml;
}

std::optional<SaveChoice> RunSaveDialog(QWidget* parent, const std::string& proposedPath) {
  const std::unique_ptr<QFileDialog> dialog = MakeSaveDialog(parent, QString::fromStdString(proposedPath));
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return SaveChoice{chosen.first().toStdString(), ChosenFormat(*dialog)};
}

}  // namespace app
