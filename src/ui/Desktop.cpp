#include "ui/Desktop.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

#include "platform/ShellOpen.h"
#include "ui/QtText.h"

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

void Desktop::OpenAddress(const QWidget& owner, const QString& address) {
  ShellOpen(ToU16String(address), static_cast<WindowHandle>(owner.window()->winId()));
}

}  // namespace velkor
