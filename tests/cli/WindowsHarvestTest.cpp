// velkor-harvest.exe, the Windows build, under Wine against the same peers as
// the Linux build, which runs beside it for the files to compare: the
// stand-in marketplace and PostgreSQL are Linux programs that a Windows test
// program could not start.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HarvestCommand.h"
#include "Program.h"
#include "platform/AnsiCodePage.h"
#include "platform/PathText.h"
#include "platform/Utf.h"
#include "support/FileBytes.h"
#include "support/PostgresServer.h"
#include "support/StandInMarketplace.h"
#include "support/TempDir.h"
#include "support/WinePath.h"
#include "support/WorkbookReadBack.h"

namespace velkor::test {
namespace {

namespace fs = std::filesystem;

// Two keywords, separated by the bar. Neither is pure ASCII, so on the Windows side they have to
// survive the command line in code page 936.
constexpr char kKeywords[] = "女装|T恤";

// Five shops to a page keep the runs short. The killed-run test counts requests on this number, so
// a change here changes its 9 as well.
StandInMarketplace::Options Market() {
  StandInMarketplace::Options options;
  options.shopsPerPage = 5;
  return options;
}

// velkor-harvest.exe under Wine in the code page of a Chinese Windows (936),
// searching the stand-in marketplace, the arguments after.
std::vector<std::string> WindowsCommand(const StandInMarketplace& marketplace,
                                        const std::vector<std::string>& arguments) {
  // env sets the locale for this one child only, so the Linux runs beside it keep the test
  // program's own. The caller's arguments go last, after the search endpoint.
  std::vector<std::string> command = {"/usr/bin/env",
                                      "LANG=zh_CN.UTF-8",
                                      "LC_ALL=zh_CN.UTF-8",
                                      VELKOR_WINE_RUN,
                                      VELKOR_WINDOWS_HARVEST,
                                      "--search-endpoint",
                                      ToUtf8(marketplace.SearchEndpoint())};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// Runs either build to its end in a named subfolder of one temporary folder and keeps what the
// last run printed, so that a test can compare the files or outputs of two runs.
class WindowsHarvestTest : public ::testing::Test {
 protected:
  // A whole run in its own folder under ours; the exit status.
  int RunToEnd(const std::vector<std::string>& command, const std::string& where) {
    // An existing folder is left as it is, so a second run with the same name finds the files of
    // the first, its journal among them.
    fs::create_directories(folder_ / where);
    Program run(command, folder_ / where);
    const int status = run.Wait();
    // Read after Wait, when the output is complete. The assertions stream lastError_ after the
    // comparison has called RunToEnd, so the message shown belongs to the run that failed.
    lastError_ = run.StandardError();
    lastOutput_ = run.StandardOutput();
    return status;
  }

  std::string Bytes(const fs::path& name) const { return ReadFileBytes(folder_ / name); }

  TempDir folder_;
  std::string lastError_;
  std::string lastOutput_;
};

TEST_F(WindowsHarvestTest, WritesTheLinuxBuildsFilesIntoAChineseFolderForChineseKeywords) {
  StandInMarketplace marketplace(Market());
  const fs::path chinese = folder_ / PathFromUtf8("店铺 2024");
  fs::create_directories(chinese);
  for (const std::string name : {"rows.csv", "rows.jsonl", "rows.xlsx"}) {
    SCOPED_TRACE(name);
    // The Linux build writes the reference file first. The Windows build then gets the same pages
    // and keywords, with its output path translated for Wine and holding Chinese characters and a
    // space.
    ASSERT_EQ(
        RunToEnd(HarvestCommand(marketplace, {"--pages", "2", "--output",
                                              (folder_ / "linux" / name).string(), kKeywords}),
                 "linux"),
        0)
        << lastError_;
    ASSERT_EQ(RunToEnd(WindowsCommand(marketplace, {"--pages", "2", "--output",
                                                    WindowsPath(chinese / name), kKeywords}),
                       "windows"),
              0)
        << lastError_;
    // A workbook is compared by its cells, not its bytes. The lower bound on the rows keeps two
    // empty sheets from passing as equal.
    if (name == "rows.xlsx") {
      const CsvRows cells = ReadFirstSheetAsCsv(chinese / name);
      EXPECT_GE(cells.size(), 12u);
      EXPECT_EQ(cells, ReadFirstSheetAsCsv(folder_ / "linux" / name));
    } else {
      EXPECT_EQ(ReadFileBytes(chinese / name), Bytes(fs::path("linux") / name));
    }
  }
}

TEST_F(WindowsHarvestTest, ACsvOnStandardOutputKeepsItsOwnBytes) {
  StandInMarketplace marketplace(Market());
  ASSERT_EQ(
      RunToEnd(HarvestCommand(marketplace, {"--pages", "1", "--output", "-", kKeywords}), "linux"),
      0)
      << lastError_;
  // Copied, because the next RunToEnd overwrites lastOutput_.
  const std::string onLinux = lastOutput_;
  ASSERT_EQ(RunToEnd(WindowsCommand(marketplace, {"--pages", "1", "--output", "-", kKeywords}),
                     "windows"),
            0)
      << lastError_;
  // Without a CR LF in the reference output the comparison below would say nothing about line
  // ends.
  EXPECT_NE(onLinux.find("\r\n"), std::string::npos);
  EXPECT_EQ(lastOutput_, onLinux) << "no CR added before the CSV's own CR LF";
}

// Windows reads it in the ANSI code page, 936 here.
TEST_F(WindowsHarvestTest, ReadsAKeywordFileInTheAnsiCodePageOfAChineseWindows) {
  StandInMarketplace marketplace(Market());
  fs::create_directories(folder_ / "windows");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program starts. Binary mode keeps the CR LF as encoded. The folder has to exist by now, since
  // a stream does not create one.
  std::ofstream(folder_ / "windows" / "keys.txt", std::ios::binary)
      << AnsiCodePage("GBK").Encode(u"女装\r\nT恤\r\n");
  ASSERT_EQ(RunToEnd(WindowsCommand(marketplace, {"--pages", "1", "--keyword-file", "keys.txt",
                                                  "--output", "rows.csv"}),
                     "windows"),
            0)
      << lastError_;
  ASSERT_EQ(
      RunToEnd(HarvestCommand(marketplace, {"--pages", "1", "--output", "rows.csv", kKeywords}),
               "linux"),
      0)
      << lastError_;
  EXPECT_EQ(Bytes("windows/rows.csv"), Bytes("linux/rows.csv"));
}

// TerminateProcess's equivalent under Wine: the Wine process is killed.
TEST_F(WindowsHarvestTest, AKilledRunResumesFromItsJournalToTheOutputOfOneUninterruptedRun) {
  StandInMarketplace marketplace(Market());
  // Both Windows runs use this same command in the same folder, so the second one opens the
  // journal that the first one left.
  const std::vector<std::string> resumable = WindowsCommand(
      marketplace, {"--pages", "2", "--journal", "h.journal", "--output", "rows.csv", kKeywords});
  fs::create_directories(folder_ / "windows");
  {
    Program run(resumable, folder_ / "windows");
    // The first page (its results page and five shop pages, one of them
    // redirected) and the second page's results page and first shop page.
    ASSERT_TRUE(marketplace.AwaitRequests(9));
    run.Signal(SIGKILL);
    // A process ended by signal 9 is reported as 128 + 9 = 137. This also proves that the run had
    // not already finished when the signal came.
    ASSERT_EQ(run.Wait(), 128 + SIGKILL) << run.StandardError();
  }
  // If there were no journal, the second run would simply harvest everything afresh and the
  // comparison below would pass without any resuming.
  ASSERT_TRUE(fs::exists(folder_ / "windows" / "h.journal"));
  ASSERT_EQ(RunToEnd(resumable, "windows"), 0) << lastError_;
  ASSERT_EQ(
      RunToEnd(HarvestCommand(marketplace, {"--pages", "2", "--output", "once.csv", kKeywords}),
               "linux"),
      0)
      << lastError_;
  EXPECT_EQ(Bytes("windows/rows.csv"), Bytes("linux/once.csv"));
}

TEST_F(WindowsHarvestTest, AJournalInPostgreSqlGivesTheLinuxBuildsRows) {
  PostgresServer server;
  server.CreateDatabase("harvest");
  StandInMarketplace marketplace(Market());
  ASSERT_EQ(RunToEnd(WindowsCommand(marketplace, {"--journal", server.Uri("harvest"), "--pages",
                                                  "2", "--output", "rows.csv", kKeywords}),
                     "windows"),
            0)
      << lastError_;
  ASSERT_EQ(
      RunToEnd(HarvestCommand(marketplace, {"--pages", "2", "--output", "once.csv", kKeywords}),
               "linux"),
      0)
      << lastError_;
  EXPECT_EQ(Bytes("windows/rows.csv"), Bytes("linux/once.csv"));
  // The equal files alone would not show that the database was used, so the journal's table must
  // hold rows too. The query's answer ends with a line feed, hence "0\n".
  EXPECT_NE(server.Query("harvest", "SELECT count(*) FROM FinishedPages"), "0\n");
}

}  // namespace
}  // namespace velkor::test
