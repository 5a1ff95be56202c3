#pragma once

#include <QString>
#include <optional>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace velkor {

// What the window asks of the desktop: running its modal boxes and dialogs,
// and opening an address with the default handler. Virtual so that tests can
// answer in the user's place and see what would have been opened.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // Returns when the user has closed the box.
  virtual void RunBox(QMessageBox& box);
  // The chosen file's name, or nothing when the user cancelled.
  virtual std::optional<QString> RunOpenDialog(QFileDialog& dialog);
  // The path chosen to save to, or nothing when the user cancelled.
  virtual std::optional<QString> RunSaveDialog(QFileDialog& dialog);
  // Hands the address unchanged to the system's default handler, on behalf of
  // the owner's window; what becomes of it is the desktop's affair.
  virtual void OpenAddress(const QWidget& owner, const QString& address);
};

}  // namespace velkor
