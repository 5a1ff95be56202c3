#include "WindowHarvest.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <fstream>
#include <vector>

#include "platform/PathText.h"
#include "platform/Utf.h"
#include "support/CurrentDirectory.h"
#include "ui/QtText.h"

namespace velkor::test {

void HarvestAndExport(TForm1& form, FakeDesktop& desktop, const std::filesystem::path& folder) {
  const CurrentDirectory here(folder);
  auto* keywords = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
  auto* pages = form.findChild<QLineEdit*>(QStringLiteral("Edit2"));
  ASSERT_TRUE(keywords != nullptr && pages != nullptr);
  keywords->setFocus();
  // Chinese comes in through the input method, as a user types it.
  QInputMethodEvent typed;
  typed.setCommitString(QStringLiteral("连衣裙|T恤"));
  QApplication::sendEvent(keywords, &typed);
  pages->selectAll();
  QTest::keyClicks(pages, QStringLiteral("2"));
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);

  std::ofstream rows(folder / "rows.txt", std::ios::binary);
  for (int i = 0; i < form.Results().Count(); ++i) {
    const ShopRecord r = form.Results().GetRow(i);
    for (const auto* text : {&r.RowNumber, &r.ShopTitle, &r.WangwangId, &r.Address, &r.Sales,
                             &r.Contact, &r.MainBusiness})
      rows << ToUtf8(*text) << '\t';
    rows << ToUtf8(r.ShopUrl) << '\n';
  }
  rows.close();

  desktop.saveDialogAnswers.push_back(ToQString(Utf16Of(folder / "shops.xlsx")));
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
  std::vector<QString> texts;
  for (const SeenBox& box : desktop.boxes)
    texts.push_back(box.text);
  EXPECT_EQ(texts, (std::vector<QString>{"任务完成。", "导出成功。"}));
}

}  // namespace velkor::test
