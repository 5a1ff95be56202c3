/*
 * Harvests the same keywords in the real window and with velkor-harvest, and requires both to give
 * the same workbook, sort order and filter lists. The fixture shows the window with a fake desktop
 * that records message boxes and answers file dialogs, and both sides write into one temporary
 * folder. In a test that uses both, the command line has to run before HarvestInTheWindow, and the
 * export comes after that.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>
#include <string>
#include <vector>

#include "Program.h"
#include "platform/Utf.h"
#include "support/CurrentDirectory.h"
#include "support/StandInMarketplace.h"
#include "support/TempDir.h"
#include "support/WorkbookReadBack.h"
#include "ui/Unit1.h"
#include "ui/WindowFixture.h"

namespace velkor::test {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;

// Shared by both sides, so that they search for the same two keywords.
constexpr char kKeywords[] = "连衣裙|T恤";

StandInMarketplace::Options MarketplaceOptions() {
  StandInMarketplace::Options options;
  options.shopsPerPage = 5;
  return options;
}

// The window and velkor-harvest searching one stand-in marketplace, which
// serves both the same pages. It serves one connection at a time and the
// window keeps its own open, so the command line searches first.
class HarvestCommandWindowTest : public ::testing::Test {
 protected:
  HarvestCommandWindowTest()
      : marketplace_(MarketplaceOptions()),
        form_(nullptr, MarketSettings{marketplace_.SearchEndpoint(), u"taobao.com"}) {
    auto desktop = std::make_unique<FakeDesktop>();
    // The pointer is kept before ownership moves to the form. It stays usable for the tests as
    // long as the form keeps this desktop.
    desktop_ = desktop.get();
    form_.SetDesktop(std::move(desktop));
    form_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form_));
  }

  template <typename Control>
  Control* Find(const char* name) {
    auto* control = form_.findChild<Control*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  void HarvestInTheWindow() {
    Find<QLineEdit>("Edit1")->setText(QString::fromUtf8(kKeywords));
    // Two pages, the same number that HarvestOnTheCommandLine passes with --pages; the two must
    // change together.
    Find<QLineEdit>("Edit2")->setText(QStringLiteral("2"));
    QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
    // The recorded box shows that the harvest was over when the click returned, so the caller can
    // export at once.
    ASSERT_THAT(desktop_->boxes, SizeIs(1));
  }

  void ExportFromTheWindow(const std::string& name) {
    // Queued before the click, because the dialog asks for its answer while the click is being
    // handled.
    desktop_->saveDialogAnswers.push_back(QString::fromStdString((folder_ / name).string()));
    QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);
  }

  void HarvestOnTheCommandLine(std::vector<std::string> options) {
    std::vector<std::string> command = {VELKOR_HARVEST, "--search-endpoint",
                                        ToUtf8(marketplace_.SearchEndpoint()), "--pages", "2"};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(kKeywords);
    Program run(command, folder_.Path());
    ASSERT_EQ(run.Wait(), 0) << run.StandardError();
  }

  // The order of these members matters: here_ needs the folder's path and form_ the marketplace's
  // endpoint. Destruction runs the other way, so the window goes before the marketplace it is
  // connected to.
  TempDir folder_;
  CurrentDirectory here_{folder_.Path()};
  StandInMarketplace marketplace_;
  TForm1 form_;
  FakeDesktop* desktop_;
};

TEST_F(HarvestCommandWindowTest, WritesTheWorkbookTheWindowExportsAndACsvOfItsTexts) {
  // Given without an extension, the name becomes command.xlsx, which is read back below.
  HarvestOnTheCommandLine({"--output", "command"});
  HarvestOnTheCommandLine({"--output", "command.csv"});
  HarvestInTheWindow();
  ExportFromTheWindow("window.xlsx");

  const CsvRows window = ReadFirstSheetAsCsv(folder_ / "window.xlsx");
  // Two keywords, two pages and three contacts a page make 12. The sheet has no caption row,
  // whereas the CSV has one, so its first row is left out of the last comparison.
  EXPECT_THAT(window, SizeIs(12)) << "three of five shops a page, four pages";
  EXPECT_EQ(ReadFirstSheetAsCsv(folder_ / "command.xlsx"), window);
  CsvRows csv = ReadCsvWithPython(folder_ / "command.csv");
  ASSERT_FALSE(csv.empty());
  EXPECT_THAT(csv.front(), ElementsAre("店铺ID", "旺旺ID", "地址", "销量", "(单击销量排序)手机号",
                                       "主营(双击打开店铺网页)", "店铺网页地址"));
  EXPECT_EQ(CsvRows(csv.begin() + 1, csv.end()), window);
}

TEST_F(HarvestCommandWindowTest, SortBySalesOrdersTheRowsAsAHeaderClick) {
  HarvestOnTheCommandLine({"--output", "command.xlsx", "--sort-by-sales"});
  HarvestOnTheCommandLine({"--output", "unsorted.csv"});
  HarvestInTheWindow();
  QHeaderView* header = Find<QTableView>("ListView1")->horizontalHeader();
  // A point 5 pixels from the left edge falls on the first column's header.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(5, header->height() / 2));
  ExportFromTheWindow("window.xlsx");

  const CsvRows window = ReadFirstSheetAsCsv(folder_ / "window.xlsx");
  EXPECT_EQ(ReadFirstSheetAsCsv(folder_ / "command.xlsx"), window);
  const CsvRows unsorted = ReadCsvWithPython(folder_ / "unsorted.csv");
  // Without this, a harvest that already came in sales order would let the test pass even if
  // neither side sorted.
  EXPECT_NE(CsvRows(unsorted.begin() + 1, unsorted.end()), window) << "the sort changed the order";
}

TEST_F(HarvestCommandWindowTest, ListFiltersPrintsTheWindowsListsAndStartTexts) {
  Program run({VELKOR_HARVEST, "--list-filters"}, folder_.Path());
  ASSERT_EQ(run.Wait(), 0);
  QString expected;
  const std::pair<const char*, const char*> lists[] = {
      {"--shop-type", "ComboBox1"}, {"--region", "ComboBox2"}, {"--rating", "ComboBox3"}};
  for (const auto& [option, name] : lists) {
    auto* box = Find<QComboBox>(name);
    // Read from a window that nobody has touched, so the current text is the start text that the
    // program must name as the default.
    expected += QString::fromLatin1(option) + QStringLiteral(" (default ") + box->currentText() +
                QStringLiteral("):\n");
    for (int i = 0; i < box->count(); ++i)
      expected += QStringLiteral("  ") + box->itemText(i) + u'\n';
  }
  EXPECT_EQ(QString::fromStdString(run.StandardOutput()), expected);
}

// Starts the window's own program, which must refuse the trailing slash with status 2, as
// velkor-harvest does for its own command line.
TEST_F(HarvestCommandWindowTest, TheWindowsProgramRefusesABadSearchEndpoint) {
  Program run({VELKOR_PROJECT1, "--search-endpoint", "http://127.0.0.1:8931/"}, folder_.Path());
  EXPECT_EQ(run.Wait(), 2);
  EXPECT_THAT(run.StandardError(),
              testing::EndsWith("Project1: the search endpoint must end after the host and port, "
                                "without a trailing \"/\"\n"));
}

}  // namespace
}  // namespace velkor::test
