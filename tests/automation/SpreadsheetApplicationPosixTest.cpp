#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "automation/Automation.h"
#include "automation/AutomationServers.h"
#include "automation/OpenWorkbook.h"
#include "platform/Utf.h"
#include "support/FailingWrites.h"
#include "support/FolderNames.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

using test::kGet;
using test::kMethod;
using test::kPut;
using test::MessageOf;
using test::Names;
using test::OpenWorkbook;

TEST(SpreadsheetApplication, SaveAsPutsAWholeWorkbookInPlaceOrLeavesTheOldFile) {
  test::TempDir dir;
  const std::filesystem::path path = dir / "out.xlsx";
  std::ofstream(dir / "someone else's") << "theirs";
  std::filesystem::create_symlink(dir / "someone else's", path);
  OpenWorkbook open;
  Invoke(open.sheet, u"Cells", kPut, {Positional(1), Positional(1), Positional(u"x")});
  open.SaveAs(path);
  EXPECT_FALSE(std::filesystem::is_symlink(path)) << "the link is replaced, not written through";
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"out.xlsx", "someone else's"}));
  std::ifstream theirs(dir / "someone else's");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(theirs), {}), "theirs");

  const auto saved = std::filesystem::file_size(path);
  Invoke(open.sheet, u"Cells", kPut, {Positional(2), Positional(1), Positional(u"y")});
  {
    const test::FileSizeLimit limit(saved / 2);
    EXPECT_NE(MessageOf([&] { open.SaveAs(path); }), u"(no failure)");
  }
  EXPECT_EQ(std::filesystem::file_size(path), saved);
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"out.xlsx", "someone else's"}));
}

}  // namespace
}  // namespace velkor
