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
#include "support/TempDir.h"

namespace velkor {
namespace {

using test::kGet;
using test::kMethod;
using test::kPut;
using test::MessageOf;
using test::OpenWorkbook;

// These members exist in Excel's own object model, but this server does not offer them, and the
// failure must say which one was asked for.
TEST(SpreadsheetApplication, UnknownMembersFailNamingTheMember) {
  OpenWorkbook open;
  const AutomationRef workbooks =
      ObjectFrom(Invoke(open.application, u"Workbooks", kGet), u"Workbooks");
  const struct {
    AutomationRef object;
    std::u16string member;
  } cases[] = {{open.application, u"Visible"},
               {open.application, u"Quit"},
               {workbooks, u"Open"},
               {open.workbook, u"Save"},
               {open.sheet, u"Range"}};
  for (const auto& c : cases) {
    EXPECT_EQ(MessageOf([&] { Invoke(c.object, c.member, kGet); }),
              u"Unknown member \"" + c.member + u"\"");
  }
}

// The server's name, member names, argument names and sheet names are each tried in a different
// case from the usual one.
TEST(SpreadsheetApplication, MatchesMemberNamesWithoutRegardToCase) {
  test::TempDir dir;
  const AutomationRef application = CreateAutomationObject(u"EXCEL.application");
  Invoke(ObjectFrom(Invoke(application, u"WORKBOOKS", kGet), u"WORKBOOKS"), u"aDD", kMethod);
  const AutomationRef workbook =
      ObjectFrom(Invoke(application, u"activeworkbook", kGet), u"activeworkbook");
  const AutomationRef sheet =
      ObjectFrom(Invoke(workbook, u"WorkSheets", kGet, {Positional(1)}), u"WorkSheets");
  Invoke(sheet, u"NAME", kPut, {Positional(u"Data")});
  // The sheet was renamed to Data, and looking it up as DATA must give the same object, not a
  // second one for the same sheet.
  EXPECT_EQ(ObjectFrom(Invoke(workbook, u"worksheets", kGet, {Positional(u"DATA")}), u"worksheets"),
            sheet);
  Invoke(sheet, u"cElLs", kPut, {Positional(1), Positional(1), Positional(u"x")});
  Invoke(workbook, u"saveas", kMethod, {Named(u"filename", FromUtf8((dir / "b.xlsx").string()))});
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "b.xlsx"));
}

TEST(SpreadsheetApplication, RefusesWhatItDoesNotOfferNamingTheMember) {
  OpenWorkbook open;
  // A write to Cells passes row, column and the new value as positional arguments, with the value
  // last.
  const auto cells = [&](Variant row, Variant column, Variant value) {
    Invoke(open.sheet, u"Cells", kPut, {Positional(row), Positional(column), Positional(value)});
  };
  // Rows run from 1 to 1,048,576 and columns from 1 to 16,384. Row 0, row 1,048,577 and column
  // 16,385 each lie one step outside.
  EXPECT_EQ(MessageOf([&] { cells(0, 1, u"x"); }),
            u"Member \"Cells\" was given a cell outside the sheet");
  EXPECT_EQ(MessageOf([&] { cells(1048577, 1, u"x"); }),
            u"Member \"Cells\" was given a cell outside the sheet");
  EXPECT_EQ(MessageOf([&] { cells(1, 16385, u"x"); }),
            u"Member \"Cells\" was given a cell outside the sheet");
  EXPECT_EQ(MessageOf([&] { cells(1, 1, 5); }), u"Member \"Cells\" expects a text");
  EXPECT_EQ(MessageOf([&] { Invoke(open.sheet, u"Name", kGet); }),
            u"Member \"Name\" can only be written");
  EXPECT_EQ(MessageOf([&] { Invoke(open.application, u"Workbooks", kPut, {Positional(1)}); }),
            u"Member \"Workbooks\" can only be read");
  EXPECT_EQ(MessageOf([&] { Invoke(open.application, u"Workbooks", kGet, {Positional(2)}); }),
            u"Member \"Workbooks\" has no workbook of that number");
  EXPECT_EQ(MessageOf([&] { Invoke(open.workbook, u"Worksheets", kGet, {Positional(u"x")}); }),
            u"Member \"Worksheets\" has no sheet \"x\"");
  EXPECT_EQ(MessageOf([&] {
              Invoke(open.workbook, u"SaveAs", kMethod, {Named(u"Path", u"/tmp/x.xlsx")});
            }),
            u"Member \"SaveAs\" has no parameter \"Path\"");
  // Asks for a property alone, since kGet also allows a method call and would not show this
  // refusal.
  EXPECT_EQ(MessageOf([&] { Invoke(open.workbook, u"Close", CallKind::PropertyGet); }),
            u"Member \"Close\" can only be called");
  EXPECT_EQ(MessageOf([&] { Invoke(open.workbook, u"Close", kMethod, {Positional(1)}); }),
            u"Member \"Close\" was given the wrong number of arguments");
}

// Only the last path component counts, so the dot in folder.d does not stop .xlsx from being added
// to inner. A final dot with nothing after it is no extension, which gives trailing..xlsx, whereas
// .hidden is kept as it stands.
TEST(SpreadsheetApplication, SaveAsAppendsXlsxWhenTheNameHasNoExtension) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "folder.d");
  const struct {
    const char* chosen;
    const char* saved;
  } cases[] = {{"plain", "plain.xlsx"}, {"shops.xls", "shops.xls"},
               {"data.v2", "data.v2"},  {"trailing.", "trailing..xlsx"},
               {".hidden", ".hidden"},  {"folder.d/inner", "folder.d/inner.xlsx"},
               {"店铺", "店铺.xlsx"}};
  for (const auto& c : cases) {
    OpenWorkbook open;
    open.SaveAs(dir / c.chosen);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / c.saved)) << c.chosen;
  }
}

// One path lies in a folder that does not exist and the other is itself a folder; both give the
// same message. The checks after the loop make sure that the failed saves neither created the
// missing folder nor left anything in the other.
TEST(SpreadsheetApplication, SaveAsFailsWithTheLibrarysMessageWhenThePathCannotBeWritten) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "taken.xlsx");
  for (const auto& path : {dir / "missing" / "out.xlsx", dir / "taken.xlsx"}) {
    OpenWorkbook open;
    Invoke(open.sheet, u"Cells", kPut, {Positional(1), Positional(1), Positional(u"x")});
    EXPECT_EQ(MessageOf([&] { open.SaveAs(path); }),
              u"Error creating output xlsx file. Usually a permissions error.");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "taken.xlsx"));
}

// With no workbook open, ActiveWorkbook gives an empty value instead of failing, while asking for
// number 1 fails. This holds although the test still keeps its own reference to the closed
// workbook.
TEST(SpreadsheetApplication, CloseLetsTheWorkbookGo) {
  OpenWorkbook open;
  Invoke(open.workbook, u"Close", kMethod);
  EXPECT_EQ(Invoke(open.application, u"ActiveWorkbook", kGet), Variant());
  EXPECT_EQ(MessageOf([&] { Invoke(open.application, u"Workbooks", kGet, {Positional(1)}); }),
            u"Member \"Workbooks\" has no workbook of that number");
}

TEST(AutomationServers, CreatesRegisteredServersAndRefusesOthers) {
  EXPECT_EQ(MessageOf([] { CreateAutomationObject(u"Word.Application"); }),
            u"No automation server is registered as \"Word.Application\"");

  int started = 0;
  const auto factory = [&] {
    ++started;
    return CreateAutomationObject(u"Excel.Application");
  };
  // The result tells whether the name was already registered: false for the first registration,
  // true below when it is replaced.
  EXPECT_FALSE(RegisterAutomationServer(u"Word.Application", factory));
  EXPECT_TRUE(CreateAutomationObject(u"word.application"));
  EXPECT_EQ(started, 1);
  // An empty factory removes the entry. This has to happen before the test ends, because the
  // factory refers to the local counter.
  EXPECT_TRUE(RegisterAutomationServer(u"Word.Application", {}));
  EXPECT_EQ(MessageOf([] { CreateAutomationObject(u"Word.Application"); }),
            u"No automation server is registered as \"Word.Application\"");

  // A factory that returns no object is reported as a server that did not start, which differs
  // from the message for an unregistered name.
  RegisterAutomationServer(u"Null.Server", [] { return AutomationRef(); });
  EXPECT_EQ(MessageOf([] { CreateAutomationObject(u"Null.Server"); }),
            u"The automation server \"Null.Server\" did not start");
  RegisterAutomationServer(u"Null.Server", {});
}

}  // namespace
}  // namespace velkor
