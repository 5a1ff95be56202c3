#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "automation/Automation.h"
#include "automation/AutomationServers.h"
#include "platform/Utf.h"
#include "support/FailingWrites.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

constexpr CallKind kGet = CallKind::Method | CallKind::PropertyGet;
constexpr CallKind kPut = CallKind::PropertyPut;
constexpr CallKind kMethod = CallKind::Method;

// An application with one new workbook, reached the way an export reaches it.
struct OpenWorkbook {
  AutomationRef application = CreateAutomationObject(u"Excel.Application");
  AutomationRef workbook = [this] {
    Invoke(ObjectFrom(Invoke(application, u"Workbooks", kGet), u"Workbooks"), u"Add", kMethod);
    return ObjectFrom(Invoke(application, u"Workbooks", kGet, {Positional(1)}), u"Workbooks");
  }();
  AutomationRef sheet =
      ObjectFrom(Invoke(workbook, u"Worksheets", kGet, {Positional(1)}), u"Worksheets");

  void SaveAs(const std::filesystem::path& path) {
    Invoke(workbook, u"SaveAs", kMethod, {Named(u"FileName", FromUtf8(path.string()))});
  }
};

std::u16string MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const AutomationFailure& failure) {
    return failure.Message();
  }
  return u"(no failure)";
}

std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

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
