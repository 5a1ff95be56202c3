#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>

#include "WindowFixture.h"
#include "platform/AnsiCodePage.h"
#include "support/TempDir.h"
#include "ui/QtText.h"

namespace velkor::test {
namespace {

class KeywordImportTest : public WindowTest {
 protected:
  // A fixed code page makes the tests independent of the machine's locale. The members are built
  // before this body runs, so utf8_ is ready here.
  KeywordImportTest() { form_.SetAnsiCodePage(utf8_); }

  QString Write(const std::string& name, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the window reads it. Binary mode keeps CR, LF and 1A bytes exactly as given.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return Path(name);
  }
  QString Path(const std::string& name) const {
    return QString::fromStdString((dir_ / name).string());
  }

  // Chooses the file (or cancels, with nothing) in the dialog of Button5.
  void Import(std::optional<QString> chosen) {
    // The answer must be queued before the click, because the dialog opens while the click is
    // being handled.
    desktop_->openDialogAnswers.push_back(std::move(chosen));
    QTest::mouseClick(Find<QPushButton>("Button5"), Qt::LeftButton);
  }

  // The directory iterator's own descriptor is counted too, but in every call alike, so two counts
  // can be compared for equality.
  static int OpenFileCount() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                          std::filesystem::directory_iterator()));
  }

  const AnsiCodePage gbk_{"GBK"};
  const AnsiCodePage utf8_{"UTF-8"};
  QLineEdit* edit1_ = Find<QLineEdit>("Edit1");
  TempDir dir_;
};

TEST_F(KeywordImportTest, SetsUpTheDialogAsATextFileChooser) {
  // Two openings show that the second dialog is set up just like the first.
  Import(std::nullopt);
  Import(std::nullopt);
  ASSERT_EQ(desktop_->openDialogs.size(), 2u);
  for (const SeenOpenDialog& dialog : desktop_->openDialogs) {
    EXPECT_EQ(dialog.nameFilters, QStringList{"文本文件(*.txt)"});
    EXPECT_EQ(dialog.defaultSuffix, "txt");
    EXPECT_EQ(dialog.fileMode, QFileDialog::AnyFile);
    EXPECT_EQ(dialog.acceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.options, QFileDialog::Options());
  }
}

TEST_F(KeywordImportTest, ReadsAFileInTheAnsiCodePage) {
  form_.SetAnsiCodePage(gbk_);
  edit1_->setText("old");
  // 女装, 男鞋 and 连衣裙 in GBK, one a line.
  const std::string lines[] = {"\xC5\xAE\xD7\xB0", "\xC4\xD0\xD0\xAC", "\xC1\xAC\xD2\xC2\xC8\xB9"};
  Import(Write("gbk.txt", lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n"));
  EXPECT_EQ(edit1_->text(), "女装|男鞋|连衣裙");

  form_.SetAnsiCodePage(utf8_);
  Import(Write("utf8.txt", "女装\n男鞋\n连衣裙"));
  EXPECT_EQ(edit1_->text(), "女装|男鞋|连衣裙");
  // The same GBK bytes read in another code page give what they decode to.
  Import(Path("gbk.txt"));
  EXPECT_EQ(edit1_->text(), ToQString(utf8_.Decode(lines[0]) + u"|" + utf8_.Decode(lines[1]) +
                                      u"|" + utf8_.Decode(lines[2])));
  EXPECT_TRUE(desktop_->boxes.empty());
}

#ifdef _WIN32
// The system's code page is GetACP's: 936 under Wine in the Chinese locale the
// tests run in, as on a Chinese Windows.
TEST_F(KeywordImportTest, ReadsAFileInTheCodePageOfGetAcp) {
  form_.SetAnsiCodePage(AnsiCodePage::System());
  // 女装, 男鞋 and 连衣裙 in code page 936, one a line.
  Import(Write("936.txt", "\xC5\xAE\xD7\xB0\r\n\xC4\xD0\xD0\xAC\r\n\xC1\xAC\xD2\xC2\xC8\xB9\r\n"));
  EXPECT_EQ(edit1_->text(), "女装|男鞋|连衣裙");
  EXPECT_TRUE(desktop_->boxes.empty());
}
#endif

TEST_F(KeywordImportTest, DropsLoneCrsAndStopsAt1A) {
  // LF ends a line and CR is dropped wherever it stands, so "a\rb\r\nc" gives the lines "ab" and
  // "c". The byte 1A ends the text: in "x\ny\x1Az\n" the z is never taken. A bar inside a line is
  // kept and so separates keywords as well.
  const struct {
    std::string bytes;
    QString list;
  } cases[] = {
      {"a\rb\r\nc", "ab|c"},  {"x\ny\x1Az\n", "x|y"},
      {"\x1A", ""},           {"", ""},
      {"a|b c|d", "a|b c|d"}, {"<i>x</i>\n&amp;", "<i>x</i>|&amp;"},
  };
  for (const auto& c : cases) {
    // Starting from "old" shows that an empty file clears the list rather than leaving it as it
    // was.
    edit1_->setText("old");
    Import(Write("case.txt", c.bytes));
    EXPECT_EQ(edit1_->text(), c.list) << testing::PrintToString(c.bytes);
  }
  EXPECT_TRUE(desktop_->boxes.empty());
}

TEST_F(KeywordImportTest, AcceptsTheExtensionInCapitals) {
  Import(Write("KEYS.TXT", "upper"));
  EXPECT_EQ(edit1_->text(), "upper");
}

TEST_F(KeywordImportTest, CancellingKeepsTheList) {
  edit1_->setText("a|b");
  Import(std::nullopt);
  EXPECT_EQ(edit1_->text(), "a|b");
  EXPECT_TRUE(desktop_->boxes.empty());
}

TEST_F(KeywordImportTest, ANameWithoutTxtIsRejectedAndKeepsTheList) {
  edit1_->setText("a|b");
  Import(Write("keys.csv", "x"));
  EXPECT_EQ(edit1_->text(), "a|b");
  ASSERT_EQ(desktop_->boxes.size(), 1u);
  const SeenBox& box = desktop_->boxes.front();
  EXPECT_EQ(box.title, "Error");
  EXPECT_EQ(box.text, "这不是文本文件");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
}

// The system's own failure texts, and the open files counted in /proc: Linux's.
// On Windows the file pieces' own tests show CreateFileW's failures.
#ifndef _WIN32
TEST_F(KeywordImportTest, AFileThatCannotBeOpenedShowsTheFailureAndKeepsTheList) {
  std::filesystem::create_directory(dir_ / "folder.txt");
  const struct {
    QString chosen;
    QString reason;
  } cases[] = {{Path("missing.txt"), "No such file or directory."},
               {Path("folder.txt"), "Is a directory."}};
  const int openFiles = OpenFileCount();
  for (const auto& c : cases) {
    edit1_->setText("a|b");
    desktop_->boxes.clear();
    Import(c.chosen);
    EXPECT_EQ(edit1_->text(), "a|b");
    ASSERT_EQ(desktop_->boxes.size(), 1u);
    const SeenBox& box = desktop_->boxes.front();
    EXPECT_EQ(box.text, "Cannot open file \"" + c.chosen + "\". " + c.reason);
    EXPECT_EQ(box.title, ApplicationTitleOfTests());
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_EQ(box.format, Qt::PlainText);
  }
  EXPECT_EQ(OpenFileCount(), openFiles);
}

TEST_F(KeywordImportTest, AFailedReadShowsTheFailureAndClosesTheFile) {
  // The process's own memory at address 0 opens but cannot be read.
  std::filesystem::create_symlink("/proc/self/mem", dir_ / "memory.txt");
  edit1_->setText("a|b");
  const int openFiles = OpenFileCount();
  Import(Path("memory.txt"));
  EXPECT_EQ(edit1_->text(), "");
  ASSERT_EQ(desktop_->boxes.size(), 1u);
  EXPECT_TRUE(desktop_->boxes.front().text.startsWith("Cannot read file \"" + Path("memory.txt")));
  EXPECT_EQ(OpenFileCount(), openFiles);
}
#endif

}  // namespace
}  // namespace velkor::test
