#pragma once

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>
#include <deque>
#include <optional>
#include <ostream>
#include <vector>

#include "ui/Desktop.h"
#include "ui/Unit1.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace velkor::test {

// A box as the user would have seen it.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  Qt::TextFormat format;
};

// The open-file dialog as it was set up when it would have opened.
struct SeenOpenDialog {
  QStringList nameFilters;
  QString defaultSuffix;
  QFileDialog::FileMode fileMode;
  QFileDialog::AcceptMode acceptMode;
  QFileDialog::Options options;
  QString windowTitle;
};

// The save-file dialog as it was set up when it would have opened, and the
// path it offered.
struct SeenSaveDialog {
  SeenOpenDialog setUp;
  QStringList offered;
};

// Answers the window's boxes and dialogs in the user's place and keeps what
// the window asked for.
class FakeDesktop : public Desktop {
 public:
  void RunBox(QMessageBox& box) override;
  std::optional<QString> RunOpenDialog(QFileDialog& dialog) override;
  std::optional<QString> RunSaveDialog(QFileDialog& dialog) override;
  void OpenAddress(const QWidget& owner, const QString& address) override {
    openedAddresses.push_back(address);
    openOwners.push_back(&owner);
  }

  std::vector<SeenBox> boxes;
  std::vector<SeenOpenDialog> openDialogs;
  // The user's next choices in the open-file dialog; nothing is a cancel.
  std::deque<std::optional<QString>> openDialogAnswers;
  std::vector<SeenSaveDialog> saveDialogs;
  // The user's next choices in the save-file dialog; nothing is a cancel.
  std::deque<std::optional<QString>> saveDialogAnswers;
  std::vector<QString> openedAddresses;
  // The window each address was opened for.
  std::vector<const QWidget*> openOwners;
};

// The real window, shown on the offscreen screen, with the fake desktop.
class WindowTest : public ::testing::Test {
 protected:
  explicit WindowTest(MarketSettings market = CompiledMarketSettings(),
                      FetcherSettings fetcher = {}, RetrySettings retry = {});

  template <typename Control>
  Control* Find(const char* name) {
    auto* control = form_.findChild<Control*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  static QString ApplicationTitleOfTests() { return QStringLiteral("ui_tests"); }

  TForm1 form_;
  FakeDesktop* desktop_;
};

}  // namespace velkor::test
