#include <QTableView>
#include <QtTest/QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "WindowFixture.h"

namespace velkor::test {
namespace {

// Answers the boxes as the fake does, but opens through the real desktop.
class OpeningDesktop : public FakeDesktop {
 public:
  void OpenAddress(const QWidget& owner, const QString& address) override {
    Desktop::OpenAddress(owner, address);
  }
};

// The double-click through the system's own opener: xdg-open here; on Windows
// ShellExecuteW, which Wine hands to winebrowser and that to xdg-open. The test's
// PATH puts a recording xdg-open first, which writes the number of its
// arguments and each of them, whole, into the file that VELKOR_OPENED names.
class ShellOpenWindowTest : public WindowTest {
 protected:
  ShellOpenWindowTest() {
    auto desktop = std::make_unique<OpeningDesktop>();
    desktop_ = desktop.get();
    form_.SetDesktop(std::move(desktop));
    const char* path = std::getenv("VELKOR_OPENED");
    EXPECT_NE(path, nullptr) << "VELKOR_OPENED names no file";
    if (path != nullptr)
      record_ = path;
    std::filesystem::remove(record_);
  }

  // What the opener recorded, once it has.
  std::string Recorded() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(record_) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream file(record_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::filesystem::path record_;
};

// An address that Wine's winebrowser passes on unchanged: it rewrites spaces,
// quotes and %-escapes, which Windows hands to the browser as they are.
TEST_F(ShellOpenWindowTest, ADoubleClickHandsTheOpenerTheRowsAddressAsItsOneArgument) {
  form_.Results().Append(
      {u"1", u"t", u"w", u"a", u"9", u"139", u"m", u"店铺.example.com/shop/a-b_c.html?x=1&y=2#f"},
      u"https://");
  auto* list = Find<QTableView>("ListView1");
  const QPoint row = list->visualRect(list->model()->index(0, 1)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
  EXPECT_EQ(Recorded(), "1\nhttps://店铺.example.com/shop/a-b_c.html?x=1&y=2#f\n");
}

}  // namespace
}  // namespace velkor::test
