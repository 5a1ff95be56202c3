/*
 * Runs Qt's modal boxes and dialogs, each call blocking in a nested event loop, and starts the
 * address handler as a separate process.
 */
#include "ui/Desktop.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>

namespace velkor {

void Desktop::RunBox(QMessageBox& box) {
  box.exec();
}

std::optional<QString> Desktop::RunOpenDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<QString> Desktop::RunSaveDialog(QFileDialog& dialog) {
  // The caller has already set the dialog to save mode, so reading the answer is the same.
  return RunOpenDialog(dialog);
}

void Desktop::OpenAddress(const QString& address) {
  QProcess::startDetached(QStringLiteral("xdg-open"), {address});
}

}  // namespace velkor
