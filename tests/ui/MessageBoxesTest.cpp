/*
 * Shows one box of each kind on a fake desktop, and two failure boxes, then compares what the
 * desktop recorded, in the order of the calls, with a table of titles, texts and icons.
 */
#include "WindowFixture.h"
#include "ui/MessageBoxes.h"

namespace velkor::test {
namespace {

TEST(MessageBoxes, EachKindHasItsIconButtonTitleAndPlainText) {
  FakeDesktop desktop;
  ShowFailureBox(desktop, nullptr, "<b>bad</b> page");
  ShowFailureBox(desktop, nullptr, "Done.");
  ShowInformationBox(desktop, nullptr, "任务完成。");
  ShowErrorBox(desktop, nullptr, "这不是文本文件");
  // An equal count is required first, because the loop below indexes the table with the positions
  // of the boxes.
  ASSERT_EQ(desktop.boxes.size(), 4u);
  // A failure text gets a full stop only if it lacks one: "<b>bad</b> page" gains it, "Done." does
  // not get a second. The other two kinds show their text unchanged.
  const struct {
    QString title;
    QString text;
    QMessageBox::Icon icon;
  } expected[] = {{"ui_tests", "<b>bad</b> page.", QMessageBox::Critical},
                  {"ui_tests", "Done.", QMessageBox::Critical},
                  {"ui_tests", "任务完成。", QMessageBox::NoIcon},
                  {"Error", "这不是文本文件", QMessageBox::Critical}};
  for (size_t i = 0; i < desktop.boxes.size(); ++i) {
    const SeenBox& box = desktop.boxes[i];
    EXPECT_EQ(box.title, expected[i].title) << i;
    EXPECT_EQ(box.text, expected[i].text) << i;
    EXPECT_EQ(box.icon, expected[i].icon) << i;
    EXPECT_EQ(box.buttons, QMessageBox::Ok) << i;
    EXPECT_EQ(box.format, Qt::PlainText) << i;
  }
}

}  // namespace
}  // namespace velkor::test
