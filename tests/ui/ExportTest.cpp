#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>
#include <filesystem>
#include <string>

#include "WindowFixture.h"
#include "automation/AutomationServers.h"
#include "support/ScopedAutomationServer.h"
#include "support/TempDir.h"
#include "support/WorkbookReadBack.h"
#include "ui/QtText.h"

namespace velkor::test {
namespace {

class ExportTest : public WindowTest {
 protected:
  void Append(const std::u16string& number, const std::u16string& sales) {
    form_.Results().Append({number, u"女装:店" + number, u"旺旺" + number, u"浙江 杭州", sales,
                            u"0138001380" + number, u"连衣裙", u"shop" + number + u".taobao.com"},
                           u"https://");
  }

  // Clicks Button2 and answers the save dialog with the path, or cancels.
  void Export(std::optional<QString> chosen) {
    // The answer must be queued before the click, because the dialog is opened and answered while
    // the click is handled.
    desktop_->saveDialogAnswers.push_back(std::move(chosen));
    QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);
  }

  QString Path(const std::filesystem::path& name) const {
    return QString::fromStdString((dir_ / name).string());
  }

  TempDir dir_;
};

TEST_F(ExportTest, CancelCreatesNothingAndShowsNothing) {
  Append(u"1", u"5");
  Export(std::nullopt);
  ASSERT_EQ(desktop_->saveDialogs.size(), 1u);
  const SeenOpenDialog& dialog = desktop_->saveDialogs[0].setUp;
  // An untouched dialog supplies the expected filters and title, so the test does not depend on
  // Qt's wording or language.
  QFileDialog plainSaveDialog;
  plainSaveDialog.setAcceptMode(QFileDialog::AcceptSave);
  EXPECT_EQ(dialog.acceptMode, QFileDialog::AcceptSave);
  EXPECT_EQ(dialog.fileMode, QFileDialog::AnyFile);
  EXPECT_EQ(dialog.nameFilters, plainSaveDialog.nameFilters());
  EXPECT_EQ(dialog.defaultSuffix, "");
  EXPECT_EQ(dialog.windowTitle, plainSaveDialog.windowTitle());
  EXPECT_EQ(dialog.options, QFileDialog::DontConfirmOverwrite);
  EXPECT_TRUE(desktop_->boxes.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
}

TEST_F(ExportTest, SavesTheRowsInTheListsOrderSaysSoAndOffersThePathAgain) {
  Append(u"1", u"5");
  Append(u"2", u"5");
  Append(u"3", u"7");
  QHeaderView* header = Find<QTableView>("ListView1")->horizontalHeader();
  // Five pixels from the left edge hits the first column's header. The list then runs 3, 2, 1,
  // unlike the order of appending, so the workbook shows which order was exported.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(5, header->height() / 2));

  Export(Path("店铺"));

  ASSERT_EQ(desktop_->boxes.size(), 1u);
  const SeenBox& box = desktop_->boxes[0];
  EXPECT_EQ(box.text, "导出成功。");
  EXPECT_EQ(box.title, "ui_export_tests");
  EXPECT_EQ(box.icon, QMessageBox::NoIcon);
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  const auto row = [](const std::string& n) {
    return std::vector<std::string>{"女装:店" + n,
                                    "旺旺" + n,
                                    "浙江 杭州",
                                    n == "3" ? "7" : "5",
                                    "0138001380" + n,
                                    "连衣裙",
                                    "shop" + n + ".taobao.com"};
  };
  // The chosen path had no extension, and the file is found with ".xlsx" added.
  EXPECT_EQ(ReadFirstSheetAsCsv(dir_ / "店铺.xlsx"), (CsvRows{row("3"), row("2"), row("1")}));

  Export(std::nullopt);
  ASSERT_EQ(desktop_->saveDialogs.size(), 2u);
  // The path is offered as it was chosen, without the added extension.
  EXPECT_EQ(desktop_->saveDialogs[1].offered, QStringList{Path("店铺")});
}

// The window's workbook holds U+FFFD for what XML 1.0 forbids, which made
// the file unreadable, and for a NUL, which cut the cell.
TEST_F(ExportTest, AShopTextThatXmlForbidsIsSavedReadably) {
  using namespace std::string_literals;
  form_.Results().Append({u"1", u"店\uFFFF\uFFFE"s, u"a\0b"s, u"\x1b[2J", u"5", u"", u"", u""},
                         u"https://");
  Export(Path("店铺"));
  ASSERT_EQ(desktop_->boxes.size(), 1u);
  EXPECT_EQ(desktop_->boxes[0].text, "导出成功。");
  EXPECT_EQ(ReadFirstSheetWithOpenpyxl(dir_ / "店铺.xlsx"),
            (CsvRows{{"店\uFFFD\uFFFD", "a\uFFFDb", "\uFFFD[2J", "5"}}))
      << "empty cells are not written";
}

TEST_F(ExportTest, APathThatCannotBeWrittenShowsTheFailureBox) {
  // A folder that already has the file's name makes the second path fail, while the first fails
  // for want of its parent folder.
  std::filesystem::create_directory(dir_ / "taken.xlsx");
  for (const char* path : {"missing/shops.xlsx", "taken.xlsx"}) {
    // Boxes from the previous path would otherwise count towards the single box expected below.
    desktop_->boxes.clear();
    Append(u"1", u"5");
    Export(Path(path));
    ASSERT_EQ(desktop_->boxes.size(), 1u) << path;
    const SeenBox& box = desktop_->boxes[0];
    EXPECT_EQ(box.text, "Error creating output xlsx file. Usually a permissions error.");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "taken.xlsx"));
}

TEST_F(ExportTest, WithoutTheApplicationNothingIsShownAndTheCursorIsNormalAgain) {
  bool busyWhileStarting = false;
  {
    const ScopedAutomationServer failing(u"Excel.Application", [&]() -> AutomationRef {
      const QCursor* cursor = QApplication::overrideCursor();
      // Notes the cursor at the moment the application is started, since it is back to normal once
      // Export returns.
      busyWhileStarting = cursor && cursor->shape() == Qt::WaitCursor;
      throw AutomationFailure(u"Server execution failed");
    });
    Append(u"1", u"5");
    Export(Path("shops.xlsx"));
  }

  // This also proves that the failing server was reached. Had it not been, the flag would still be
  // false.
  EXPECT_TRUE(busyWhileStarting);
  EXPECT_TRUE(desktop_->boxes.empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
}

}  // namespace
}  // namespace velkor::test
