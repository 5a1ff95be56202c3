#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CsvFile.h"
#include "app/ResultListRows.h"
#include "harvest/ResultList.h"
#include "platform/AsciiText.h"
#include "platform/FileFailure.h"
#include "platform/Utf.h"
#include "support/FailingWrites.h"
#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/TempDir.h"
#include "support/WorkbookReadBack.h"

namespace velkor::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

const std::vector<std::string> kCaptions = {
    "店铺ID",      "旺旺ID", "地址", "销量", "(单击销量排序)手机号", "主营(双击打开店铺网页)",
    "店铺网页地址"};

ShopRecord Record(std::u16string number, std::u16string title) {
  return {std::move(number), std::move(title),   u"旺旺", u"浙江 杭州", u"12", u"0571-1",
          u"连衣裙",         u"shop1.taobao.com"};
}

TEST(CsvFile, PythonReadsBackEveryTextAsWritten) {
  ResultList list;
  const std::u16string awkward[] = {u"女装:店",  u"a,b",      u"say \"hi\"", u"two\r\nlines",
                                    u"lone\nLF", u" padded ", u"",           u"\"",
                                    u"x\ry",     u"=1+1",     u"😀 emoji",    u"0013800138000"};
  for (const std::u16string& title : awkward)
    list.Append(Record(u"1", title), u"http://");
  TempDir folder;
  SaveCsvFile(ResultListRows(list), CsvFormulas::Raw, folder / "rows.csv");

  const CsvRows rows = ReadCsvWithPython(folder / "rows.csv");
  ASSERT_EQ(rows.size(), std::size(awkward) + 1);
  EXPECT_EQ(rows[0], kCaptions);
  for (std::size_t i = 0; i < std::size(awkward); ++i) {
    EXPECT_EQ(rows[i + 1], (std::vector<std::string>{ToUtf8(awkward[i]), "旺旺", "浙江 杭州", "12",
                                                     "0571-1", "连衣裙", "shop1.taobao.com"}))
        << i;
  }
}

// A NUL went into the file raw; it is U+FFFD, as wherever a text is stored or
// written.
TEST(CsvFile, ANulIsTheReplacementCharacter) {
  ResultList list;
  list.Append(Record(u"1", std::u16string(u"a\0b", 3)), u"http://");
  TempDir folder;
  SaveCsvFile(ResultListRows(list), CsvFormulas::Raw, folder / "rows.csv");
  EXPECT_EQ(ReadCsvWithPython(folder / "rows.csv").at(1).at(0), "a\uFFFDb");
  EXPECT_EQ(ReadFileBytes(folder / "rows.csv").find('\0'), std::string::npos);
}

TEST(CsvFile, PutsAnApostropheBeforeWhatASpreadsheetWouldTakeForAFormula) {
  const struct {
    std::u16string text;
    std::string defused;  // the field in the file
    std::string raw;      // the field with --raw-csv
  } cases[] = {
      {u"=1+1", "'=1+1", "=1+1"},
      {u"+86 138", "'+86 138", "+86 138"},
      {u"-5", "'-5", "-5"},
      {u"@SUM(1+1)", "'@SUM(1+1)", "@SUM(1+1)"},
      {u"\tx", "'\tx", "\tx"},
      {u"\rx", "\"'\rx\"", "\"\rx\""},
      {u"'quoted", "''quoted", "'quoted"},
      {u"'", "''", "'"},
      {u"=HYPERLINK(\"http://x\",\"点我\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"点我\"\")\"",
       "\"=HYPERLINK(\"\"http://x\"\",\"\"点我\"\")\""},
      {u"", "", ""},
      {u"a=b", "a=b", "a=b"},
      {u" =1", " =1", " =1"},
      {u"\n=1", "\"\n=1\"", "\"\n=1\""},
      {u"点我", "点我", "点我"},
  };
  const std::string head = CsvText(ResultListRows(ResultList()), CsvFormulas::Defused);
  const auto line = [](const std::string& field) {
    std::string fields = field;
    for (int i = 1; i < 7; ++i)
      fields += "," + field;
    return fields + "\r\n";
  };
  ResultList all;
  for (const auto& c : cases) {
    ResultList list;
    list.Append({u"1", c.text, c.text, c.text, c.text, c.text, c.text, c.text}, u"http://");
    all.Append({u"1", c.text, c.text, c.text, c.text, c.text, c.text, c.text}, u"http://");
    EXPECT_EQ(CsvText(ResultListRows(list), CsvFormulas::Defused), head + line(c.defused))
        << ToUtf8(c.text);
    EXPECT_EQ(CsvText(ResultListRows(list), CsvFormulas::Raw), head + line(c.raw))
        << ToUtf8(c.text);
  }

  // A reader that strips one leading apostrophe from every field gets every text back.
  TempDir folder;
  SaveCsvFile(ResultListRows(all), CsvFormulas::Defused, folder / "rows.csv");
  const CsvRows rows = ReadCsvWithPython(folder / "rows.csv");
  ASSERT_EQ(rows.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    for (std::string field : rows[i + 1]) {
      if (!field.empty() && field.front() == '\'')
        field.erase(0, 1);
      EXPECT_EQ(field, ToUtf8(cases[i].text));
    }
  }
}

TEST(CsvFile, AFileThatCannotBeWrittenNamesThePathAndTheReason) {
  TempDir folder;
  const auto path = folder / "missing" / "rows.csv";
  try {
    SaveCsvFile(ResultListRows(ResultList()), CsvFormulas::Defused, path);
    FAIL() << "no failure";
  } catch (const FileFailure& failure) {
    EXPECT_THAT(ToUtf8(failure.Message()),
                HasSubstr("\"" + path.string() + "\". No such file or directory"));
  }
}

// Many rows of about 200 bytes; reading row `pauseAt` tells `ready` and waits
// for the end of the process.
class PausingRows : public ExportRows {
 public:
  PausingRows(int count, int pauseAt, int ready)
      : count_(count), pauseAt_(pauseAt), ready_(ready) {}
  int Count() const override { return count_; }
  ExportRow GetRow(int index) const override {
    if (index == pauseAt_) {
      const char byte = 'p';
      (void)!::write(ready_, &byte, 1);
      for (;;)
        ::pause();
    }
    const std::u16string text(25, u'店');
    return {text, text, text, text, text, text, text};
  }

 private:
  int count_;
  int pauseAt_;
  int ready_;
};

TEST(CsvFile, AKillHalfWayThroughALargeFileLeavesTheOldFileWhole) {
  TempDir folder;
  const auto path = folder / "rows.csv";
  std::ofstream(path) << "old rows\n";
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::close(pipe[0]);
    SaveCsvFile(PausingRows(20'000, 10'000, pipe[1]), CsvFormulas::Defused, path);
    ::_exit(0);
  }
  ::close(pipe[1]);
  char byte = 0;
  const bool paused = ::read(pipe[0], &byte, 1) == 1;
  ::close(pipe[0]);
  const std::set<std::string> midway = Names(folder.Path());
  ::kill(writer, SIGKILL);
  int status = 0;
  ::waitpid(writer, &status, 0);
  ASSERT_TRUE(paused);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  EXPECT_EQ(ReadFileBytes(path), "old rows\n");
  const std::set<std::string> names = Names(folder.Path());
  EXPECT_EQ(names, midway);
  ASSERT_EQ(names.size(), 2u);
  const std::string leftover = *names.begin();
  EXPECT_THAT(leftover,
              MatchesRegex("\\.rows\\.csv\\." + std::to_string(writer) + "\\.[A-Za-z0-9]+"))
      << "named after the process that wrote it";
  EXPECT_GT(std::filesystem::file_size(folder / leftover), 2'000'000u)
      << "the new file was being written";

  // The next write to the same target clears what the killed one left.
  SaveCsvFile(PausingRows(1, 1, -1), CsvFormulas::Defused, path);
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"rows.csv"});
}

TEST(CsvFile, AFailedWriteLeavesTheOldFileWholeAndNoNewFile) {
  // About 2 MB of rows.
  ResultList list;
  for (int i = 0; i < 10'000; ++i)
    list.Append(Record(u"1", std::u16string(50, u'店')), u"http://");
  const auto failWrite = [&](const std::filesystem::path& folder, const std::string& reason) {
    const auto path = folder / "rows.csv";
    std::ofstream(path) << "old rows\n";
    try {
      SaveCsvFile(ResultListRows(list), CsvFormulas::Defused, path);
      ADD_FAILURE() << "no failure";
    } catch (const FileFailure& failure) {
      EXPECT_EQ(ToUtf8(failure.Message()),
                "Cannot write file \"" + path.string() + "\". " + reason);
    }
    EXPECT_EQ(ReadFileBytes(path), "old rows\n");
    EXPECT_EQ(Names(folder), std::set<std::string>{"rows.csv"});
  };
  {
    TempDir folder;
    const FileSizeLimit limit(1'000'000);
    failWrite(folder.Path(), "File too large");
  }
  const SmallFileSystem disk(512 * 1024);
  if (!disk.Mounted())
    GTEST_SKIP() << "a full disk needs a tmpfs, which only root can mount";
  failWrite(disk.Path(), "No space left on device");
}

}  // namespace
}  // namespace velkor::test
