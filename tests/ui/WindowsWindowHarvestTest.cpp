// The Windows build's window, in its test program under Wine, harvests the
// same stand-in marketplace as this build's window beside it: the same rows,
// page dump and workbook cells. The stand-in is served from here, since a
// Windows program cannot start a Linux one, and the workbooks are read back
// here with LibreOffice and openpyxl.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "../cli/Program.h"
#include "WindowHarvest.h"
#include "platform/Utf.h"
#include "support/FileBytes.h"
#include "support/StandInMarketplace.h"
#include "support/TempDir.h"
#include "support/WinePath.h"
#include "support/WorkbookReadBack.h"

namespace velkor::test {
namespace {

namespace fs = std::filesystem;

StandInMarketplace::Options Market() {
  StandInMarketplace::Options options;
  options.shopsPerPage = 5;
  return options;
}

struct Marketplace {
  StandInMarketplace marketplace_{Market()};
};

class WindowsWindowHarvestTest : protected Marketplace, public WindowTest {
 protected:
  WindowsWindowHarvestTest()
      : WindowTest(MarketSettings{marketplace_.SearchEndpoint(), u"taobao.com"}) {}

  TempDir folder_;
};

TEST_F(WindowsWindowHarvestTest, GivesTheLinuxWindowsRowsPageDumpAndWorkbookCells) {
  const fs::path linux = folder_.Path() / "linux";
  const fs::path windows = folder_.Path() / "windows";
  const fs::path run = folder_.Path() / "run";
  for (const fs::path& path : {linux, windows, run})
    fs::create_directory(path);
  HarvestAndExport(form_, *desktop_, linux);

  // In the code page of a Chinese Windows (936).
  Program program(
      {"/usr/bin/env", "LANG=zh_CN.UTF-8", "LC_ALL=zh_CN.UTF-8",
       "VELKOR_STAND_IN=" + ToUtf8(marketplace_.SearchEndpoint()),
       "VELKOR_OUTPUT=" + WindowsPath(windows), VELKOR_WINE_RUN, VELKOR_WINDOWS_WINDOW_HARVEST},
      run);
  ASSERT_EQ(program.Wait(), 0) << program.StandardOutput() << program.StandardError();

  const std::string rows = ReadFileBytes(linux / "rows.txt");
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 12) << "three of five shops per page";
  EXPECT_EQ(ReadFileBytes(windows / "rows.txt"), rows);
  EXPECT_EQ(ReadFileBytes(windows / "店铺.html"), ReadFileBytes(linux / "店铺.html"));
  EXPECT_EQ(ReadFirstSheetAsCsv(windows / "shops.xlsx"), ReadFirstSheetAsCsv(linux / "shops.xlsx"));
  EXPECT_EQ(ReadSheetNames(windows / "shops.xlsx"), ReadSheetNames(linux / "shops.xlsx"));
}

}  // namespace
}  // namespace velkor::test
