/*
 * Checks how the export treats the application it drives and the busy cursor around it, on success
 * and on each kind of failure. Most tests register a server under the name Excel.Application for
 * their own scope, run the export, and then look at the recorded calls, the cursor changes and the
 * objects still held. The first test registers none and looks for the saved file instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// Records each change of the cursor, "busy" or "normal", followed by what
// `seen` tells of that moment.
struct CursorLog {
  std::function<std::string()> seen = [] { return std::string(); };
  std::vector<std::string> changes;

  // The callback keeps a pointer to this log, so the log must stay in place for as long as the
  // callback is used.
  ShowBusyCursor Callback() {
    return [this](bool busy) { changes.push_back((busy ? "busy" : "normal") + seen()); };
  }
};

TEST(ExportToExcel, TheCursorIsBusyUntilTheWorkbookIsOnDisk) {
  test::TempDir dir;
  const std::filesystem::path workbook = dir / "店铺.xlsx";
  CursorLog cursor;
  // Runs at each cursor change, so it tells whether the file existed at that very moment.
  cursor.seen = [&] { return std::filesystem::exists(workbook) ? ", saved" : ", not saved"; };
  const VectorRows rows(
      {{u"女装:店A", u"wang1", u"浙江 杭州", u"120", u"013800000000", u"", u"a.taobao.com"},
       {u"t2", u"w2", u"addr2", u"7", u"c2", u"m2", u"u2"}});

  EXPECT_TRUE(ExportToExcel(rows, FromUtf8(workbook.string()), cursor.Callback()));

  EXPECT_EQ(cursor.changes, (std::vector<std::string>{"busy, not saved", "normal, saved"}));
}

TEST(ExportToExcel, HoldsNothingOfTheApplicationAfterwards) {
  RecordingServer server;
  // Declared after the server, which the factory uses by reference, and so destroyed before it.
  ScopedAutomationServer registered(u"Excel.Application", [&] { return server.Start(); });

  EXPECT_TRUE(ExportToExcel(VectorRows({{u"a", u"b", u"c", u"d", u"e", u"f", u"g"}}),
                            u"/chosen/店铺.xlsx", [](bool) {}));

  // Without a recorded call, the count of zero below would prove nothing.
  EXPECT_FALSE(server.Calls().empty());
  EXPECT_EQ(server.ObjectsAlive(), 0);
}

TEST(ExportToExcel, AnUnknownMemberFailsNamingItWithTheCursorRestoredAndNothingHeld) {
  for (const std::u16string member : {u"WorkSheets", u"cells", u"SaveAs", u"Close"}) {
    RecordingServer server(member);
    ScopedAutomationServer registered(u"Excel.Application", [&] { return server.Start(); });
    CursorLog cursor;
    try {
      ExportToExcel(VectorRows({{u"a", u"b", u"c", u"d", u"e", u"f", u"g"}}), u"/x.xlsx",
                    cursor.Callback());
      ADD_FAILURE() << "no failure for " << ToUtf8(member);
    } catch (const AutomationFailure& failure) {
      EXPECT_EQ(failure.Message(), u"Unknown member \"" + member + u"\"");
    }
    // An ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(server.Calls().empty());
    // Named first: GCC 12 at -O3 warns falsely of overlapping copies when a
    // literal is prepended to a temporary string.
    const std::string name = ToUtf8(member);
    // Lines read "object member(arguments) kind", so the space before and the bracket after match
    // the whole member name.
    EXPECT_NE(server.Calls().back().find(" " + name + "("), std::string::npos);
    EXPECT_EQ(cursor.changes, (std::vector<std::string>{"busy", "normal"})) << ToUtf8(member);
    EXPECT_EQ(server.ObjectsAlive(), 0) << ToUtf8(member);
  }
}

TEST(ExportToExcel, AnswersNoAndDoesNothingElseWhenTheApplicationCannotStart) {
  const AutomationServerFactory failsToStart = []() -> AutomationRef {
    throw AutomationFailure(u"Server execution failed");
  };
  // The second case registers an empty std::function, where the first has a factory that throws.
  for (const AutomationServerFactory& factory : {failsToStart, AutomationServerFactory()}) {
    ScopedAutomationServer registered(u"Excel.Application", factory);
    test::TempDir dir;
    const VectorRows rows({{u"a", u"b", u"c", u"d", u"e", u"f", u"g"}});
    CursorLog cursor;

    EXPECT_FALSE(ExportToExcel(rows, FromUtf8((dir / "out.xlsx").string()), cursor.Callback()));

    EXPECT_EQ(cursor.changes, (std::vector<std::string>{"busy", "normal"}));
    // The rows were not even counted, so the application must be started before they are read.
    EXPECT_EQ(rows.countCalls, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  }
}

}  // namespace
}  // namespace velkor
