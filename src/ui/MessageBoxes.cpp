/*
 * Builds the program's message boxes and runs them through Desktop, so a call returns once the box
 * is closed. The public functions differ only in icon, title, text and button; ShowBox does the
 * rest, and its box lives on the stack for just that call.
 */
#include "ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/BoxTexts.h"
#include "ui/QtText.h"

namespace velkor {

namespace {

// Every text of a box is shown as written, never read as markup: it may come
// from a page or a file.
void ShowBox(Desktop& desktop, QWidget* parent, QMessageBox::Icon icon, const QString& title,
             const QString& text, QMessageBox::StandardButton button) {
  QMessageBox box(icon, title, text, button, parent);
  box.setTextFormat(Qt::PlainText);
  desktop.RunBox(box);
}

}  // namespace

QString ApplicationTitle() {
  // Taken from the running executable's path, so renaming the program changes the title of its
  // boxes.
  const QString fileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  return ToQString(velkor::ApplicationTitle(ToU16String(fileName)));
}

void ShowFailureBox(Desktop& desktop, QWidget* parent, const QString& message) {
  // FailureBoxText works on the core's UTF-16 strings, hence the conversion there and back.
  ShowBox(desktop, parent, QMessageBox::Critical, ApplicationTitle(),
          ToQString(FailureBoxText(ToU16String(message))), QMessageBox::Ok);
}

void ShowInformationBox(Desktop& desktop, QWidget* parent, const QString& text) {
  ShowBox(desktop, parent, QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok);
}

void ShowErrorBox(Desktop& desktop, QWidget* parent, const QString& text) {
  ShowBox(desktop, parent, QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok);
}

void ShowStyleNotFoundBox(Desktop& desktop, const QString& styleName) {
  // The null parent makes this a top-level box, which suits start-up, when no window need exist.
  ShowBox(desktop, nullptr, QMessageBox::Critical, QStringLiteral("Error"),
          QStringLiteral("Style '%1' not found").arg(styleName), QMessageBox::Close);
}

}  // namespace velkor
