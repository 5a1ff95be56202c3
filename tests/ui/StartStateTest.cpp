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

using StartStateTest = WindowTest;

QString Caption(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control))
    return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(control))
    return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(control))
    return edit->text();
  if (auto* box = qobject_cast<QComboBox*>(control))
    return box->currentText();
  if (auto* group = qobject_cast<QGroupBox*>(control))
    return group->title();
  if (auto* bar = qobject_cast<QStatusBar*>(control))
    return bar->currentMessage();
  return {};
}

TEST_F(StartStateTest, EveryControlHasItsParentPlaceSizeAndCaption) {
  const struct {
    const char* name;
    const char* parent;
    QRect geometry;
    QString caption;
  } controls[] = {
      {"Panel1", "Form1", {0, 0, 881, 503}, ""},
      {"Label1", "Panel1", {24, 18, 88, 13}, "搜索关键词列表:"},
      {"Edit1", "Panel1", {130, 15, 552, 21}, ""},
      {"Button5", "Panel1", {688, 13, 169, 25}, "批量导入关键词"},
      {"Label11", "Panel1", {72, 45, 40, 13}, "关键词:"},
      {"Edit3", "Panel1", {130, 42, 303, 21}, ""},
      {"Button4", "Panel1", {451, 42, 231, 25}, "添加关键词到列表"},
      {"Label2", "Panel1", {688, 44, 36, 13}, "获取前"},
      {"Edit2", "Panel1", {753, 45, 50, 21}, "3"},
      {"Label3", "Panel1", {809, 44, 48, 13}, "页的信息"},
      {"GroupBox1", "Form1", {25, 69, 657, 43}, "搜索设置:"},
      {"Label8", "GroupBox1", {36, 24, 52, 13}, "店铺类型:"},
      {"ComboBox1", "GroupBox1", {106, 25, 145, 21}, "不限"},
      {"Label9", "GroupBox1", {257, 24, 28, 13}, "地区:"},
      {"ComboBox2", "GroupBox1", {291, 25, 145, 21}, "所有地区"},
      {"Label10", "GroupBox1", {442, 24, 40, 13}, "好评率:"},
      {"ComboBox3", "GroupBox1", {488, 25, 145, 21}, "不限"},
      {"GroupBox2", "Panel1", {688, 73, 169, 42}, "选择获取的信息"},
      {"RadioButton1", "GroupBox2", {3, 16, 110, 17}, "旺旺ID优先"},
      {"RadioButton2", "GroupBox2", {88, 14, 113, 17}, "手机号优先"},
      {"Button1", "Panel1", {25, 118, 208, 25}, "开始获取"},
      {"Button2", "Panel1", {336, 121, 208, 25}, "导出到Excel"},
      {"Button3", "Panel1", {649, 121, 208, 25}, "停止"},
      {"ListView1", "Panel1", {25, 150, 832, 327}, ""},
      {"StatusBar1", "Panel1", {1, 483, 879, 19}, ""},
  };
  for (const auto& c : controls) {
    auto* control = Find<QWidget>(c.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(c.parent)) << c.name;
    EXPECT_EQ(control->geometry(), c.geometry) << c.name;
    EXPECT_EQ(Caption(control), c.caption) << c.name;
    EXPECT_TRUE(control->isVisible() && control->isEnabled()) << c.name;
  }
  // Laid over the panel, so drawn above it.
  EXPECT_GT(form_.children().indexOf(Find<QWidget>("GroupBox1")),
            form_.children().indexOf(Find<QWidget>("Panel1")));
  for (auto* label : form_.findChildren<QLabel*>(QRegularExpression("^Label\\d+$")))
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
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
  EXPECT_EQ(form_.screen()->geometry().size(), QSize(1280, 800));
  EXPECT_EQ(form_.geometry(), QRect(199, 148, 881, 503));
  EXPECT_FALSE(form_.windowIcon().isNull());
  EXPECT_EQ(form_.font().pixelSize(), 11);
  EXPECT_EQ(form_.font().families().value(0), QStringLiteral("Tahoma"));
}

TEST_F(StartStateTest, TheListsHoldTheirEntriesWithNoneSelected) {
  const QStringList shopTypes = {"淘宝店", "金冠店",     "皇冠店", "钻级店",
                                 "心级店", "天猫(商城)", "全球购", "不限"};
  const QStringList regions = {
      "所有地区", "江浙沪", "珠三角", "港澳台", "海外",   "北京", "广州",   "上海", "深圳", "京津",
      "杭州",     "温州",   "宁波",   "南京",   "苏州",   "济南", "青岛",   "大连", "无锡", "合肥",
      "天津",     "长沙",   "武汉",   "郑州",   "石家庄", "成都", "重庆",   "西安", "昆明", "南宁",
      "福州",     "厦门",   "南昌",   "东莞",   "沈阳",   "长春", "哈尔滨", "河北", "河南", "湖北",
      "湖南",     "福建",   "江苏",   "江西",   "广东",   "广西", "海南",   "浙江", "安徽", "吉林",
      "辽宁",     "黑龙江", "山东",   "山西",   "陕西",   "新疆", "内蒙古", "云南", "贵州", "四川",
      "甘肃",     "宁夏",   "青海",   "西藏",   "香港",   "澳门", "台湾"};
  const QStringList ratings = {"100%", "99%以上", "98%以上", "97%以上", "96%以上", "不限"};
  const struct {
    const char* name;
    const QStringList& entries;
    QString shown;
  } lists[] = {{"ComboBox1", shopTypes, "不限"},
               {"ComboBox2", regions, "所有地区"},
               {"ComboBox3", ratings, "不限"}};
  for (const auto& list : lists) {
    auto* box = Find<QComboBox>(list.name);
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
      entries << box->itemText(i);
    EXPECT_EQ(entries, list.entries) << list.name;
    EXPECT_TRUE(box->isEditable()) << list.name;
    EXPECT_EQ(box->currentIndex(), -1) << list.name;
    EXPECT_EQ(box->currentText(), list.shown) << list.name;
  }
}

// The window fills its lists from the table that velkor-harvest also reads.
TEST_F(StartStateTest, TheListsShowTheSharedFilterTable) {
  const std::pair<const char*, const FilterList&> lists[] = {
      {"ComboBox1", ShopTypeList()}, {"ComboBox2", RegionList()}, {"ComboBox3", RatingList()}};
  for (const auto& [name, table] : lists) {
    auto* box = Find<QComboBox>(name);
    QStringList texts;
    for (const FilterEntry& entry : table.Entries)
      texts << ToQString(entry.Text);
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
      entries << box->itemText(i);
    EXPECT_EQ(entries, texts) << name;
    EXPECT_EQ(box->currentText(), ToQString(table.StartText)) << name;
  }
}

TEST_F(StartStateTest, ATypedFilterTextStaysAsTyped) {
  auto* box = Find<QComboBox>("ComboBox2");
  box->lineEdit()->clear();
  QTest::keyClicks(box->lineEdit(), QStringLiteral("Mars"));
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(box->currentText(), QStringLiteral("Mars"));
  EXPECT_EQ(box->count(), 67);
}

TEST_F(StartStateTest, ThePhoneRadioButtonIsChecked) {
  EXPECT_FALSE(Find<QRadioButton>("RadioButton1")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("RadioButton2")->isChecked());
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
  const int automatic = list->viewport()->width() - 684;
  const QList<int> widths = {50, 100, 100, 100, 50, 150, automatic, 134};
  ASSERT_EQ(list->model()->columnCount(), 8);
  EXPECT_EQ(list->model()->rowCount(), 0);
  for (int column = 0; column < 8; ++column) {
    EXPECT_EQ(list->model()->headerData(column, Qt::Horizontal).toString(), captions[column]);
    EXPECT_EQ(header->sectionSize(column), widths[column]) << column;
  }
  EXPECT_GT(automatic, 100);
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
    form_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
    Find<QWidget>(start)->setFocus();
    QStringList visited = {QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 13; ++i) {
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
  EXPECT_EQ(TabRound("Button5").mid(0, 3), (QStringList{"Button5", "RadioButton1", "ComboBox1"}));
}

// tools/screenshot draws the same picture into a file for a person to look at.
TEST_F(StartStateTest, DrawsTheWholeWindow) {
  EXPECT_EQ(form_.grab().size(), QSize(881, 503));
}

}  // namespace
}  // namespace velkor::test
