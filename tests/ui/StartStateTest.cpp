#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QtTest/QTest>

#include "WindowFixture.h"
#include "harvest/SearchFilters.h"
#include "ui/QtText.h"

namespace velkor::test {
namespace {

class StartStateTest : public WindowTest {
 protected:
  // Where the control appears within the window.
  QRect Placed(QWidget* control) {
    // A control's own position is relative to its parent, so controls inside a frame could not be
    // compared with those outside it without mapTo.
    return QRect(control->mapTo(&form_, QPoint(0, 0)), control->size());
  }
};

// Tries the kinds of control in turn and gives a null string for one it does not know, such as the
// table. A null QString equals "", which is what the caption table expects for ListView1.
QString Caption(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control))
    return label->text();
  // The common base class covers push buttons and radio buttons alike.
  if (auto* button = qobject_cast<QAbstractButton*>(control))
    return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(control))
    return edit->text();
  // For an editable list this is the text in its edit line, even when no entry is chosen.
  if (auto* box = qobject_cast<QComboBox*>(control))
    return box->currentText();
  if (auto* group = qobject_cast<QGroupBox*>(control))
    return group->title();
  if (auto* bar = qobject_cast<QStatusBar*>(control))
    return bar->currentMessage();
  return {};
}

TEST_F(StartStateTest, EveryControlIsShownWithItsCaption) {
  const struct {
    const char* name;
    QString caption;
  } controls[] = {
      {"Label1", "搜索关键词列表:"},
      {"Edit1", ""},
      {"Button5", "批量导入关键词"},
      {"Label11", "关键词:"},
      {"Edit3", ""},
      {"Button4", "添加关键词到列表"},
      {"Label2", "获取前"},
      {"Edit2", "3"},
      {"Label3", "页的信息"},
      {"GroupBox1", "搜索设置:"},
      {"Label8", "店铺类型:"},
      {"ComboBox1", "不限"},
      {"Label9", "地区:"},
      {"ComboBox2", "所有地区"},
      {"Label10", "好评率:"},
      {"ComboBox3", "不限"},
      {"GroupBox2", "选择获取的信息"},
      {"RadioButton1", "旺旺ID优先"},
      {"RadioButton2", "手机号优先"},
      {"Button1", "开始获取"},
      {"Button2", "导出到Excel"},
      {"Button3", "停止"},
      {"ListView1", ""},
      {"StatusBar1", ""},
  };
  for (const auto& c : controls) {
    auto* control = Find<QWidget>(c.name);
    // Stops the test here, because the lines below use the pointer.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Caption(control), c.caption) << c.name;
    EXPECT_TRUE(control->isVisible() && control->isEnabled()) << c.name;
    EXPECT_TRUE(form_.rect().contains(Placed(control).topLeft())) << c.name;
    // isVisible stays true for a control that lies under another, so this asks whether some of it
    // is left uncovered.
    EXPECT_FALSE(control->visibleRegion().isEmpty()) << c.name;
  }
  // Laid over the panel, so drawn above it.
  EXPECT_GT(form_.children().indexOf(Find<QWidget>("GroupBox1")),
            form_.children().indexOf(Find<QWidget>("Panel1")));
  // With the default format a label would guess from its text whether to treat it as markup.
  for (auto* label : form_.findChildren<QLabel*>(QRegularExpression("^Label\\d+$")))
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

// Each label is read just before the control it names, on the same line.
TEST_F(StartStateTest, EachLabelStandsJustLeftOfItsControl) {
  // Edit2 appears twice because it stands in the middle of a sentence: Label2, the number, Label3.
  const std::pair<const char*, const char*> pairs[] = {
      {"Label1", "Edit1"},     {"Label11", "Edit3"},    {"Label2", "Edit2"},
      {"Edit2", "Label3"},     {"Label8", "ComboBox1"}, {"Label9", "ComboBox2"},
      {"Label10", "ComboBox3"}};
  for (const auto& [before, after] : pairs) {
    const QRect left = Placed(Find<QWidget>(before));
    const QRect right = Placed(Find<QWidget>(after));
    // QRect::right() is the last pixel inside. A label at x = 10 that is 40 wide ends at 49; a
    // control at 79 gives a difference of 30 and just passes, with 29 free pixels between them.
    EXPECT_LT(left.right(), right.left()) << before << " " << after;
    EXPECT_LE(right.left() - left.right(), 30) << before << " " << after;
    // The middle of the left control must fall within the height of the right one, so the two may
    // differ in height and still count as one line.
    EXPECT_TRUE(right.top() <= left.center().y() && left.center().y() <= right.bottom())
        << before << " " << after;
  }
}

// The filters sit in their frames, and the window reads from top to
// bottom: the keyword list, the keyword, the filters, the buttons, the rows,
// the status line.
TEST_F(StartStateTest, TheControlsReadFromTopToBottomInTheirFrames) {
  const std::pair<const char*, QStringList> frames[] = {
      {"GroupBox1", {"Label8", "ComboBox1", "Label9", "ComboBox2", "Label10", "ComboBox3"}},
      {"GroupBox2", {"RadioButton1", "RadioButton2"}}};
  // Only the centre of each control has to lie in its frame; an edge may reach past it.
  for (const auto& [frame, inside] : frames) {
    for (const QString& name : inside) {
      EXPECT_TRUE(
          Placed(Find<QWidget>(frame)).contains(Placed(Find<QWidget>(qPrintable(name))).center()))
          << frame << " " << name.toStdString();
    }
  }
  // One control stands for each band of the window, and each is compared with the next. Since
  // bottom() is the last pixel inside, bands may touch but not overlap.
  const char* const rows[] = {"Edit1", "Edit3", "GroupBox1", "Button1", "ListView1", "StatusBar1"};
  for (std::size_t row = 1; row < std::size(rows); ++row) {
    EXPECT_LT(Placed(Find<QWidget>(rows[row - 1])).bottom(), Placed(Find<QWidget>(rows[row])).top())
        << rows[row - 1] << " " << rows[row];
  }
  const char* const buttons[] = {"Button1", "Button2", "Button3"};
  for (std::size_t button = 1; button < std::size(buttons); ++button) {
    EXPECT_LT(Placed(Find<QWidget>(buttons[button - 1])).right(),
              Placed(Find<QWidget>(buttons[button])).left());
  }
  const QRect status = Placed(Find<QWidget>("StatusBar1"));
  // The form is 503 high, so its last row is 502 and the status line ends at 501, one pixel above
  // the edge.
  EXPECT_EQ(status.bottom(), form_.rect().bottom() - 1);
  EXPECT_GE(status.width(), form_.width() - 2);
}

TEST_F(StartStateTest, TheWindowIsFixedCentredAndTitled) {
  EXPECT_EQ(form_.objectName(), QStringLiteral("Form1"));
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("Velkor-淘宝信息采集"));
  EXPECT_EQ(form_.size(), QSize(881, 503));
  EXPECT_EQ(form_.minimumSize(), QSize(881, 503));
  EXPECT_EQ(form_.maximumSize(), QSize(881, 503));
  EXPECT_FALSE(form_.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form_.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(form_.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(form_.windowFlags() & Qt::WindowSystemMenuHint);
#ifndef _WIN32
  // The offscreen screen of the tests; the minimal plugin's on Windows is smaller
  // than the window.
  EXPECT_EQ(form_.screen()->geometry().size(), QSize(1280, 800));
  EXPECT_EQ(form_.geometry(), QRect(199, 148, 881, 503));
#endif
  EXPECT_EQ(form_.frameGeometry().center(), form_.screen()->geometry().center());
  EXPECT_FALSE(form_.windowIcon().isNull());
  EXPECT_EQ(form_.font().pixelSize(), 11);
#ifdef _WIN32
  const QStringList families{"Tahoma", "Microsoft YaHei UI", "SimSun"};
#else
  const QStringList families{"Tahoma", "WenQuanYi Micro Hei"};
#endif
  EXPECT_EQ(form_.font().families(), families);
}

// The window fills its lists from the table that velkor-harvest also reads,
// and shows a text of its own in each with no entry chosen.
TEST_F(StartStateTest, TheListsShowTheSharedFilterTableWithNoneSelected) {
  const struct {
    const char* name;
    const FilterList& table;
    QString shown;
  } lists[] = {{"ComboBox1", ShopTypeList(), "不限"},
               {"ComboBox2", RegionList(), "所有地区"},
               {"ComboBox3", RatingList(), "不限"}};
  for (const auto& list : lists) {
    auto* box = Find<QComboBox>(list.name);
    QStringList texts;
    for (const FilterEntry& entry : list.table.Entries)
      texts << ToQString(entry.Text);
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
      entries << box->itemText(i);
    // Comparing whole lists catches a wrong order, a missing entry and an extra one.
    EXPECT_EQ(entries, texts) << list.name;
    EXPECT_TRUE(box->isEditable()) << list.name;
    // With index -1 the text shown comes from the edit line and not from an entry, which only an
    // editable list can do.
    EXPECT_EQ(box->currentIndex(), -1) << list.name;
    EXPECT_EQ(box->currentText(), list.shown) << list.name;
  }
}

TEST_F(StartStateTest, ATypedFilterTextStaysAsTyped) {
  auto* box = Find<QComboBox>("ComboBox2");
  box->lineEdit()->clear();
  QTest::keyClicks(box->lineEdit(), QStringLiteral("Mars"));
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(box->currentText(), QStringLiteral("Mars"));
  // By default Return in an editable QComboBox adds the typed text as a new entry; the unchanged
  // count shows that this does not happen.
  EXPECT_EQ(box->count(), static_cast<int>(RegionList().Entries.size()));
}

TEST_F(StartStateTest, ThePhoneRadioButtonIsChecked) {
  EXPECT_FALSE(Find<QRadioButton>("RadioButton1")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("RadioButton2")->isChecked());
  // The point is near the left edge, where a radio button draws its circle; without it the click
  // would go to the middle of the control.
  QTest::mouseClick(Find<QRadioButton>("RadioButton1"), Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_TRUE(Find<QRadioButton>("RadioButton1")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>("RadioButton2")->isChecked());
}

TEST_F(StartStateTest, TheListHasItsEightColumnsAndNoRows) {
  auto* list = Find<QTableView>("ListView1");
  const QHeaderView* header = list->horizontalHeader();
  const QStringList captions = {" 索引",
                                "店铺ID",
                                "旺旺ID",
                                "地址",
                                "销量",
                                "(单击销量排序)手机号",
                                "主营(双击打开店铺网页)",
                                "店铺网页地址"};
  // Must hold before the loop, which reads eight columns and as many captions.
  ASSERT_EQ(list->model()->columnCount(), 8);
  EXPECT_EQ(list->model()->rowCount(), 0);
  for (int column = 0; column < 8; ++column) {
    EXPECT_EQ(list->model()->headerData(column, Qt::Horizontal).toString(), captions[column]);
    EXPECT_GE(header->sectionSize(column), 50) << column;
  }
  // The columns fill the list's width exactly: nothing to scroll sideways.
  EXPECT_EQ(header->length(), list->viewport()->width());
  // A stretched last column would fill the width by itself; with that off, the column widths
  // themselves have to add up to it.
  EXPECT_FALSE(header->stretchLastSection());
  EXPECT_TRUE(header->sectionsClickable());
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(Find<QStatusBar>("StatusBar1")->currentMessage(), QString());
  EXPECT_EQ(form_.SelectedIndex(), -1);
}

class TabOrderTest : public WindowTest {
 protected:
  // The controls that Tab visits from the one that has the focus, once round.
  QStringList TabRound(const char* start) {
    // Without an active window there is no focus widget, and the calls on focusWidget() below
    // would go through a null pointer.
    form_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
    Find<QWidget>(start)->setFocus();
    QStringList visited = {QApplication::focusWidget()->objectName()};
    // The round has 13 stops, as the radio group counts for one, so 13 presses after the start
    // give 14 names and end where they began.
    for (int i = 0; i < 13; ++i) {
      // The key goes to the widget that has the focus at that moment, since each press moves it.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      // An editable list's edit box takes the focus for its list.
      while (focus->parentWidget() && qobject_cast<QComboBox*>(focus->parentWidget()))
        focus = focus->parentWidget();
      visited << focus->objectName();
    }
    return visited;
  }
};

TEST_F(TabOrderTest, TabMovesThroughTheControlsInTheirOrder) {
  EXPECT_EQ(TabRound("Button1"),
            (QStringList{"Button1", "Button2", "Edit1", "Edit2", "ListView1", "Button4", "Edit3",
                         "Button3", "Button5", "RadioButton2", "ComboBox1", "ComboBox2",
                         "ComboBox3", "Button1"}));
}

TEST_F(TabOrderTest, TheRadioGroupIsEnteredAtItsCheckedButton) {
  Find<QRadioButton>("RadioButton1")->setChecked(true);
  // Button5 comes right before the radio group, so the first three names show the way in and out
  // of it.
  EXPECT_EQ(TabRound("Button5").mid(0, 3), (QStringList{"Button5", "RadioButton1", "ComboBox1"}));
}

// tools/screenshot draws the same picture into a file for a person to look at.
TEST_F(StartStateTest, DrawsTheWholeWindow) {
  // The picture's size is in device pixels, so it equals the window's size only at a scale of 1.
  EXPECT_EQ(form_.grab().size(), QSize(881, 503));
}

}  // namespace
}  // namespace velkor::test
