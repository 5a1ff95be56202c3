/*
 * Checks ApplyVisualStyle by comparing pictures of a button drawn before and after it. The look
 * belongs to the whole application, so the first test expects Silver to be on already, takes it
 * off and puts it back, which leaves it in place for what runs next.
 */
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QStyle>

#include "WindowFixture.h"
#include "ui/VisualStyle.h"

namespace velkor::test {
namespace {

// A button as the user would see it in the program's current look.
QImage ButtonPicture() {
  QPushButton button(QStringLiteral("开始获取"));
  button.resize(208, 25);
  return button.grab().toImage();
}

TEST(VisualStyle, SilverDrawsTheControlsUnlikeTheDefaultLook) {
  const QImage silver = ButtonPicture();
  // Both the style sheet and the palette are reset, so that neither colours the plain picture.
  qApp->setStyleSheet(QString());
  QApplication::setPalette(QApplication::style()->standardPalette());
  const QImage plain = ButtonPicture();
  FakeDesktop desktop;
  ASSERT_TRUE(ApplyVisualStyle(QStringLiteral("Silver"), desktop));

  EXPECT_NE(silver, plain);
  EXPECT_EQ(ButtonPicture(), silver);
  EXPECT_TRUE(desktop.boxes.empty());
}

TEST(VisualStyle, AMissingStyleIsReportedAndTheLookStays) {
  const QImage before = ButtonPicture();
  FakeDesktop desktop;
  EXPECT_FALSE(ApplyVisualStyle("Gold", desktop));
  ASSERT_EQ(desktop.boxes.size(), 1u);
  const SeenBox& box = desktop.boxes.front();
  EXPECT_EQ(box.text, "Style 'Gold' not found");
  EXPECT_EQ(box.title, "Error");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QMessageBox::Close);
  EXPECT_EQ(ButtonPicture(), before);
}

}  // namespace
}  // namespace velkor::test
