#include "app/window/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "app/core/error_display.h"
#include "gateway/base/text_format.h"

namespace app {

namespace {

// Messages carry CR LF or a lone CR (transport and parser texts); the box wants LF. Shown as plain
// text, since a message may well hold "<" from the XML it complains about.
QString BoxText(const std::string& text) {
  QStringList lines;
  for (const std::string& line : gate::SplitLines(text)) lines.append(QString::fromStdString(line));
  return lines.join(QLatin1Char('\n'));
}

void ShowModalBox(QMessageBox::Icon icon, const std::string& title, const std::string& text) {
  QMessageBox box(icon, QString::fromStdString(title), BoxText(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
}

}  // namespace

std::string ThisApplicationTitle() {
  const QStringList arguments = QCoreApplication::arguments();
  const QString program = arguments.isEmpty() ? QCoreApplication::applicationFilePath() : arguments.first();
  return ApplicationTitle(program.toStdString());
}

void ShowErrorBox(const std::string& title, const std::string& text) {
  ShowModalBox(QMessageBox::Critical, title, text);
}

void ShowMessage(const std::string& text) { ShowModalBox(QMessageBox::NoIcon, ThisApplicationTitle(), text); }

}  // namespace app
