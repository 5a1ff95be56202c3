#include <QApplication>
#include <QStyle>

#include "WindowFixture.h"
#include "ui/VisualStyle.h"

namespace velkor::test {
namespace {

TEST(VisualStyle, SilverIsTheProgramsLook) {
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xE4, 0xE6, 0xEA));
  EXPECT_TRUE(qApp->styleSheet().contains("QPushButton"));
}

TEST(VisualStyle, AMissingStyleIsReportedAndTheLookStays) {
  const QString sheet = qApp->styleSheet();
  FakeDesktop desktop;
  EXPECT_FALSE(ApplyVisualStyle("Gold", desktop));
  ASSERT_EQ(desktop.boxes.size(), 1u);
  const SeenBox& box = desktop.boxes.front();
  EXPECT_EQ(box.text, "Style 'Gold' not found");
  EXPECT_EQ(box.title, "Error");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QMessageBox::Close);
  EXPECT_EQ(qApp->styleSheet(), sheet);
}

}  // namespace
}  // namespace velkor::test
