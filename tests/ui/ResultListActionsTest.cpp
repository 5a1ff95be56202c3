#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest/QTest>
#include <string>

#include "WindowFixture.h"
#include "ui/QtText.h"

namespace velkor::test {
namespace {

class ResultListActionsTest : public WindowTest {
 protected:
  // The other fields are derived from the number, so a row whose cells got mixed up in a sort
  // shows: number 3 gives "kw:3", "ww3", "addr3", "1393" and "main3".
  void Append(const std::u16string& number, const std::u16string& sales, const std::u16string& url,
              const std::u16string& scheme = u"http://") {
    ShopRecord record{number, u"kw:" + number, u"ww" + number,   u"addr" + number,
                      sales,  u"139" + number, u"main" + number, url};
    form_.Results().Append(record, scheme);
  }

  void ClickHeader(int column) {
    QHeaderView* header = list_->horizontalHeader();
    // The click lands 5 pixels inside the section's left edge. Header coordinates are relative to
    // its viewport, so the position follows horizontal scrolling.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  }

  QRect RowRect(int row) const { return list_->visualRect(list_->model()->index(row, 1)); }

  // As a mouse does it: a click, then the double-click that the second press makes.
  void DoubleClick(QPoint at) {
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, at);
  }

  // What the list shows in a row, cell by cell.
  QStringList Shown(int row) const {
    QStringList cells;
    for (int column = 0; column < 8; ++column)
      cells << list_->model()->index(row, column).data().toString();
    return cells;
  }

  // Lists the fields in the order of the columns, so that the result can be compared directly with
  // Shown for the same row.
  QStringList Stored(int row) {
    const ShopRecord r = form_.Results().GetRow(row);
    QStringList cells;
    for (const auto* text : {&r.RowNumber, &r.ShopTitle, &r.WangwangId, &r.Address, &r.Sales,
                             &r.Contact, &r.MainBusiness, &r.ShopUrl})
      cells << ToQString(*text);
    return cells;
  }

  QStringList ShownNumbers() const {
    QStringList numbers;
    for (int row = 0; row < list_->model()->rowCount(); ++row)
      numbers << list_->model()->index(row, 0).data().toString();
    return numbers;
  }

  QTableView* list_ = Find<QTableView>("ListView1");
};

// A sort by sales is a click on any header or Ctrl+Shift+S; both run the same
// handler, so every case holds for both.
enum class SortBy { HeaderClick, CtrlShiftS };

class SortTest : public ResultListActionsTest, public ::testing::WithParamInterface<SortBy> {
 protected:
  SortTest() {
    // A widget gets the keyboard focus only in the active window, and the Ctrl+Shift+S case relies
    // on the focus being in the list.
    form_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
  }

  // The header click uses the column; the keys have none.
  void Sort(int column) {
    if (GetParam() == SortBy::HeaderClick)
      ClickHeader(column);
    else {
      list_->setFocus();
      QTest::keyClick(list_, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    }
  }
};

INSTANTIATE_TEST_SUITE_P(HeaderClickAndKeys, SortTest,
                         ::testing::Values(SortBy::HeaderClick, SortBy::CtrlShiftS),
                         [](const ::testing::TestParamInfo<SortBy>& test) {
                           // The returned text becomes part of the test's name, where GoogleTest
                           // allows no blanks or punctuation.
                           return test.param == SortBy::HeaderClick ? "HeaderClick" : "CtrlShiftS";
                         });

// A row opens with a double-click, or with Return or Enter once a click has
// selected it; all three run the double-click's handler.
struct OpenBy {
  const char* name;
  Qt::Key key;  // none for the double-click
  Qt::KeyboardModifiers modifiers;
};

class OpenTest : public ResultListActionsTest, public ::testing::WithParamInterface<OpenBy> {
 protected:
  void Open(QPoint at) {
    // Key_unknown marks the mouse case, which needs no selecting click of its own because
    // DoubleClick makes one.
    if (GetParam().key == Qt::Key_unknown) {
      DoubleClick(at);
      return;
    }
    // A test may open several rows in turn, so the click is checked against the count so far and
    // not against zero.
    const std::size_t opened = desktop_->openedAddresses.size();
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(desktop_->openedAddresses.size(), opened) << "a single click only selects";
    QTest::keyClick(list_, GetParam().key, GetParam().modifiers);
  }
};

INSTANTIATE_TEST_SUITE_P(DoubleClickAndKeys, OpenTest,
                         ::testing::Values(OpenBy{"DoubleClick", Qt::Key_unknown, Qt::NoModifier},
                                           OpenBy{"Return", Qt::Key_Return, Qt::NoModifier},
                                           OpenBy{"Enter", Qt::Key_Enter, Qt::KeypadModifier}),
                         [](const ::testing::TestParamInfo<OpenBy>& test) {
                           return std::string(test.param.name);
                         });

// The order is descending, and "$C" is read as hexadecimal 12, so it comes before 7. Exchanging a
// row with each later one that has greater sales takes 1 2 3 4 to 3 2 1 4, then 4 2 1 3, and last
// 4 3 1 2. Sorting again changes nothing, whichever column is clicked.
TEST_P(SortTest, SortsBySalesAndLeavesTheSelectionOnItsPosition) {
  Append(u"1", u"5", u"a.example/1");
  Append(u"2", u"5", u"a.example/2");
  Append(u"3", u"7", u"a.example/3");
  Append(u"4", u"$C", u"a.example/4");
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, RowRect(1).center());
  ASSERT_EQ(form_.SelectedIndex(), 1);
  // The spies start after the appends, so they record the sorts alone.
  QSignalSpy changed(list_->model(), &QAbstractItemModel::dataChanged);
  QSignalSpy reset(list_->model(), &QAbstractItemModel::modelReset);
  QSignalSpy layout(list_->model(), &QAbstractItemModel::layoutChanged);

  for (int column : {0, 4, 7}) {
    Sort(column);
    EXPECT_EQ(ShownNumbers(), (QStringList{"4", "3", "1", "2"})) << column;
    // The selection belongs to the position and not to the shop: row 1 held number 2 and now holds
    // number 3.
    EXPECT_EQ(form_.SelectedIndex(), 1);
  }
  EXPECT_EQ(Shown(1), Stored(1));
  EXPECT_EQ(Shown(1)[0], "3");
  EXPECT_TRUE(list_->selectionModel()->isRowSelected(1));
  ASSERT_GE(changed.size(), 1);
  // One change signal spans the whole table, from the first cell to row 3, column 7.
  EXPECT_EQ(changed.front().at(0).toModelIndex(), list_->model()->index(0, 0));
  EXPECT_EQ(changed.front().at(1).toModelIndex(), list_->model()->index(3, 7));
  // A model reset would clear the selection, so the sort must report changed data instead.
  EXPECT_EQ(reset.size(), 0);
  EXPECT_EQ(layout.size(), 0);
  EXPECT_TRUE(desktop_->boxes.empty());
}

TEST_P(SortTest, ARejectedSalesTextShowsTheFailureAndKeepsTheExchanges) {
  Append(u"1", u"5", u"a.example/1");
  Append(u"2", u"9", u"a.example/2");
  // The trailing blank makes this text invalid. Row 0 is compared with row 1 first, where 9 beats
  // 5 and the two change places; the comparison with "12 " then ends the sort.
  Append(u"3", u"12 ", u"a.example/3");
  Append(u"4", u"20", u"a.example/4");
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, RowRect(0).center());
  Sort(2);
  ASSERT_EQ(desktop_->boxes.size(), 1u);
  const SeenBox& box = desktop_->boxes.front();
  EXPECT_EQ(box.text, "'12 ' is not a valid integer value.");
  EXPECT_EQ(box.title, ApplicationTitleOfTests());
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
  EXPECT_EQ(box.format, Qt::PlainText);
  // Row 0 took the 9 before the sort met the rejected text.
  EXPECT_EQ(ShownNumbers(), (QStringList{"2", "1", "3", "4"}));
  // The table must show the half-sorted records as they are stored, not the order from before the
  // failure.
  for (int row = 0; row < 4; ++row)
    EXPECT_EQ(Shown(row), Stored(row));
  EXPECT_EQ(form_.SelectedIndex(), 0);
  EXPECT_TRUE(form_.isVisible());
}

TEST_F(ResultListActionsTest, ManyAppendsAndAWholeSortRepaintTheListOnlyWhenItIsDrawn) {
  struct PaintCounter : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
      paints += event->type() == QEvent::Paint;
      // Returning false lets the event go on to the list, so that counting does not prevent the
      // painting.
      return false;
    }
    int paints = 0;
  } counter;
  // A scroll area paints its contents on the viewport, so the filter goes there and not on the
  // table itself.
  list_->viewport()->installEventFilter(&counter);
  QSignalSpy changed(list_->model(), &QAbstractItemModel::dataChanged);
  constexpr int kRows = 2000;
  for (int row = 0; row < kRows; ++row) {
    // The sales rise with the row number, so the descending sort has to reverse the whole list and
    // row 0 ends up showing 2000.
    const std::u16string number = QString::number(row + 1).toStdU16String();
    Append(number, number, u"s");
    form_.MakeLastRowVisible();
  }
  ClickHeader(4);
  // Update requests wait in the event queue, so nothing is painted until processEvents runs below.
  EXPECT_EQ(counter.paints, 0);
  QApplication::processEvents();
  EXPECT_LE(counter.paints, 2);
  // The appends must cause no such signal and the sort exactly one, however many rows it
  // exchanges.
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed.front().at(0).toModelIndex(), list_->model()->index(0, 0));
  EXPECT_EQ(changed.front().at(1).toModelIndex(), list_->model()->index(kRows - 1, 7));
  EXPECT_EQ(list_->model()->index(0, 0).data().toString(), QString::number(kRows));
}

TEST_P(SortTest, OnAnEmptyListDoesNothing) {
  Sort(0);
  EXPECT_TRUE(desktop_->boxes.empty());
  EXPECT_EQ(list_->model()->rowCount(), 0);
}

// Each row opens over the scheme of the results page that listed it.
TEST_P(OpenTest, OpensTheShopShownInTheRowAfterASort) {
  Append(u"1", u"1", u"shop1.example.com", u"https://");
  Append(u"2", u"30", u" shop2.example.com/a b?x=1&y=\"2\"#f ", u"https://");
  Append(u"3", u"2", u"店铺.example.com/%41", u"http://");
  ClickHeader(0);
  ASSERT_EQ(ShownNumbers(), (QStringList{"2", "3", "1"}));
  Open(RowRect(0).center());
  Open(RowRect(1).center());
  Open(RowRect(2).center());
  EXPECT_EQ(desktop_->openedAddresses,
            (std::vector<QString>{"https:// shop2.example.com/a b?x=1&y=\"2\"#f ",
                                  "http://店铺.example.com/%41", "https://shop1.example.com"}));
  EXPECT_EQ(desktop_->openOwners, (std::vector<const QWidget*>(3, &form_)));
}

TEST_P(OpenTest, WithoutASelectedRowOpensNothing) {
  Append(u"1", u"1", u"shop1.example.com");
  // The point is 40 pixels below the only row, where the click finds nothing to select.
  Open(QPoint(RowRect(0).center().x(), RowRect(0).bottom() + 40));
  EXPECT_EQ(form_.SelectedIndex(), -1);
  EXPECT_TRUE(desktop_->openedAddresses.empty());
}

TEST_F(ResultListActionsTest, MakeLastRowVisibleScrollsOnlyForARowWhollyOutOfView) {
  const int viewportHeight = list_->viewport()->height();
  const int rowHeight = list_->verticalHeader()->defaultSectionSize();
#ifdef _WIN32
  // The minimal plugin's font metrics leave no row shown in part.
  if (viewportHeight % rowHeight == 0)
    GTEST_SKIP() << "no row shown in part";
#endif
  ASSERT_NE(viewportHeight % rowHeight, 0);
  const int partlyShownRow = viewportHeight / rowHeight;
  for (int row = 0; row <= partlyShownRow; ++row) {
    Append(QString::number(row + 1).toStdU16String(), u"1", u"s");
    form_.MakeLastRowVisible();
  }
  EXPECT_EQ(list_->verticalScrollBar()->value(), 0);
  EXPECT_LT(RowRect(partlyShownRow).top(), viewportHeight);
  EXPECT_GT(RowRect(partlyShownRow).bottom(), viewportHeight);

  for (int row = partlyShownRow + 1; row < 200; ++row) {
    Append(QString::number(row + 1).toStdU16String(), u"1", u"s");
    form_.MakeLastRowVisible();
    const QRect last = RowRect(row);
    ASSERT_TRUE(last.top() >= 0 && last.bottom() < viewportHeight) << row;
  }
  EXPECT_EQ(list_->horizontalScrollBar()->value(), 0);
  // A vertical scroll bar does not make the automatic column narrower.
  EXPECT_TRUE(list_->verticalScrollBar()->isVisible());
  EXPECT_EQ(list_->horizontalHeader()->sectionSize(6), list_->contentsRect().width() - 684);
}

}  // namespace
}  // namespace velkor::test
