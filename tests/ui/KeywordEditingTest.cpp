/*
 * Checks how a keyword typed in Edit3 joins the bar-separated list in Edit1, by a click on Button4
 * and by Return in Edit3. Both routes go through one table of cases, so they must give the same
 * list and leave Edit3 empty. The remaining tests check that other keys leave the list alone and
 * that a very long list is not cut.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "WindowFixture.h"

namespace velkor::test {
namespace {

class KeywordEditingTest : public WindowTest {
 protected:
  QLineEdit* edit1_ = Find<QLineEdit>("Edit1");
  QLineEdit* edit3_ = Find<QLineEdit>("Edit3");
};

// The bar depends on the list alone, not on the keyword: "abc" and "" give "abc|", while "" and
// "abc" give "abc". Blanks and markup stay as typed.
const struct {
  QString list;
  QString keyword;
  QString listAfter;
} kAddCases[] = {
    {"", "abc", "abc"},    {"abc", "def", "abc|def"}, {"abc", "", "abc|"},
    {"", "", ""},          {"  ", "x", "  |x"},       {"a|b", "<b>店铺</b>", "a|b|<b>店铺</b>"},
    {"a", " b ", "a| b "},
};

TEST_F(KeywordEditingTest, AddingAKeywordAppendsItWithABar) {
  for (const auto& c : kAddCases) {
    edit1_->setText(c.list);
    edit3_->setText(c.keyword);
    QTest::mouseClick(Find<QPushButton>("Button4"), Qt::LeftButton);
    EXPECT_EQ(edit1_->text(), c.listAfter)
        << c.list.toStdString() << " + " << c.keyword.toStdString();
    EXPECT_EQ(edit3_->text(), QString());
  }
  EXPECT_TRUE(desktop_->boxes.empty());
}

TEST_F(KeywordEditingTest, EnterInTheKeywordBoxAddsItAndKeepsTheFocus) {
  form_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  edit3_->setFocus();
  for (const auto& c : kAddCases) {
    edit1_->setText(c.list);
    edit3_->setText(c.keyword);
    QTest::keyClick(edit3_, Qt::Key_Return);
    EXPECT_EQ(edit1_->text(), c.listAfter);
    EXPECT_EQ(edit3_->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), edit3_);
  }
}

TEST_F(KeywordEditingTest, OtherKeysOnlyType) {
  edit1_->setText("abc");
  QTest::keyClicks(edit3_, "de");
  QTest::keyClick(edit3_, Qt::Key_Tab);
  QTest::keyClick(edit3_, Qt::Key_Escape);
  EXPECT_EQ(edit1_->text(), "abc");
  EXPECT_EQ(edit3_->text(), "de");
}

TEST_F(KeywordEditingTest, TheListTextHasNoLengthLimit) {
  // A QLineEdit holds 32767 characters by default, so these 100,000 survive only if the window
  // raises that limit.
  const QString longList(100'000, u'k');
  edit1_->setText(longList);
  edit3_->setText("end");
  QTest::mouseClick(Find<QPushButton>("Button4"), Qt::LeftButton);
  EXPECT_EQ(edit1_->text(), longList + "|end");
}

}  // namespace
}  // namespace velkor::test
