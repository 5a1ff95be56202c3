#include <gtest/gtest.h>

#include <filesystem>

#include "RecordingServer.h"
#include "VectorRows.h"
#include "export/Save2Excel.h"
#include "platform/Utf.h"
#include "support/ScopedAutomationServer.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

using test::RecordingServer;
using test::ScopedAutomationServer;
using test::VectorRows;

// Records each cursor change with the number of automation calls made before it.
struct CursorLog {
  explicit CursorLog(const RecordingServer* recording = nullptr) : server(recording) {}

  const RecordingServer* server;
  std::vector<std::string> changes;

  ShowBusyCursor Callback() {
    return [this](bool busy) {
      const auto calls = server ? server->Calls().size() : 0;
      changes.push_back((busy ? "busy after " : "normal after ") + std::to_string(calls));
    };
  }
};

TEST(ExportToExcel, MakesEveryCallForTwoRowsInOrderAndReleasesEveryReference) {
  RecordingServer server;
  ScopedAutomationServer registered(u"Excel.Application", [&] { return server.Start(); });
  const VectorRows rows(
      {{u"女装:店A", u"wang1", u"浙江 杭州", u"120", u"013800000000", u"", u"a.taobao.com"},
       {u"t2", u"w2", u"addr2", u"7", u"c2", u"m2", u"u2"}});
  CursorLog cursor(&server);

  EXPECT_TRUE(ExportToExcel(rows, u"/chosen/店铺", cursor.Callback()));

  const std::string sheet = "app.Workbooks(1).WorkSheets(\"sheet1\") cells";
  const std::vector<std::string> expected = {
      "app WorkBooks() method|get",
      "app.WorkBooks() Add() method",
      "app WorkBooks(1) method|get",
      "app.WorkBooks(1) WorkSheets(1) method|get",
      "app.WorkBooks(1).WorkSheets(1) Name(\"sheet1\") put",
      "app Workbooks(1) method|get",
      "app.Workbooks(1) WorkSheets(\"sheet1\") method|get",
      sheet + "(1, 1, \"女装:店A\") put",
      sheet + "(1, 2, \"wang1\") put",
      sheet + "(1, 3, \"浙江 杭州\") put",
      sheet + "(1, 4, \"120\") put",
      sheet + "(1, 5, \"013800000000\") put",
      sheet + "(1, 6, \"\") put",
      sheet + "(1, 7, \"a.taobao.com\") put",
      sheet + "(2, 1, \"t2\") put",
      sheet + "(2, 2, \"w2\") put",
      sheet + "(2, 3, \"addr2\") put",
      sheet + "(2, 4, \"7\") put",
      sheet + "(2, 5, \"c2\") put",
      sheet + "(2, 6, \"m2\") put",
      sheet + "(2, 7, \"u2\") put",
      "app ActiveWorkbook() method|get",
      "app.ActiveWorkbook() SaveAs(FileName:=\"/chosen/店铺\") method",
      "app ActiveWorkbook() method|get",
      "app.ActiveWorkbook() Close() method",
  };
  EXPECT_EQ(server.Calls(), expected);
  EXPECT_EQ(cursor.changes, (std::vector<std::string>{"busy after 0", "normal after 23"}));
  EXPECT_EQ(rows.countCalls, 1);
  EXPECT_EQ(rows.rowsRead, (std::vector<int>{0, 1}));
  EXPECT_EQ(server.ObjectsAlive(), 0);
}

TEST(ExportToExcel, AnUnknownMemberFailsNamingItWithTheCursorRestoredAndNothingHeld) {
  for (const std::u16string member : {u"WorkSheets", u"cells", u"SaveAs", u"Close"}) {
    RecordingServer server(member);
    ScopedAutomationServer registered(u"Excel.Application", [&] { return server.Start(); });
    CursorLog cursor(&server);
    try {
      ExportToExcel(VectorRows({{u"a", u"b", u"c", u"d", u"e", u"f", u"g"}}), u"/x.xlsx",
                    cursor.Callback());
      ADD_FAILURE() << "no failure for " << ToUtf8(member);
    } catch (const AutomationFailure& failure) {
      EXPECT_EQ(failure.Message(), u"Unknown member \"" + member + u"\"");
    }
    ASSERT_FALSE(server.Calls().empty());
    // Named first: GCC 12 at -O3 warns falsely of overlapping copies when a
    // literal is prepended to a temporary string.
    const std::string name = ToUtf8(member);
    EXPECT_NE(server.Calls().back().find(" " + name + "("), std::string::npos);
    ASSERT_EQ(cursor.changes.size(), 2u);
    EXPECT_TRUE(cursor.changes.back().starts_with("normal")) << ToUtf8(member);
    EXPECT_EQ(server.ObjectsAlive(), 0) << ToUtf8(member);
  }
}

TEST(ExportToExcel, AnswersNoAndDoesNothingElseWhenTheApplicationCannotStart) {
  const AutomationServerFactory failsToStart = []() -> AutomationRef {
    throw AutomationFailure(u"Server execution failed");
  };
  for (const AutomationServerFactory& factory : {failsToStart, AutomationServerFactory()}) {
    ScopedAutomationServer registered(u"Excel.Application", factory);
    test::TempDir dir;
    const VectorRows rows({{u"a", u"b", u"c", u"d", u"e", u"f", u"g"}});
    CursorLog cursor;

    EXPECT_FALSE(ExportToExcel(rows, FromUtf8((dir / "out.xlsx").string()), cursor.Callback()));

    EXPECT_EQ(cursor.changes, (std::vector<std::string>{"busy after 0", "normal after 0"}));
    EXPECT_EQ(rows.countCalls, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  }
}

}  // namespace
}  // namespace velkor
