/*
 * Drives the spreadsheet application through automation calls: it starts the server, adds a
 * workbook, names its first sheet, writes the texts cell by cell, then saves and closes. A Failure
 * while starting the server becomes a false result; one from a later step passes to the caller. A
 * scope object puts the normal cursor back whichever way the function is left.
 */
#include "export/Save2Excel.h"

#include "automation/Automation.h"
#include "automation/AutomationServers.h"

namespace velkor {

namespace {

constexpr CallKind kGet = CallKind::Method | CallKind::PropertyGet;

// The busy cursor from construction until Restore or the end of the scope.
class BusyCursorScope {
 public:
  explicit BusyCursorScope(const ShowBusyCursor& show) : show_(show) { show_(true); }
  ~BusyCursorScope() { Restore(); }
  BusyCursorScope(const BusyCursorScope&) = delete;
  BusyCursorScope& operator=(const BusyCursorScope&) = delete;

  // The flag is cleared before the callback runs, so the destructor does not call it a second time
  // after an explicit Restore.
  void Restore() {
    if (busy_) {
      busy_ = false;
      show_(false);
    }
  }

 private:
  // Held by reference, so the callback must outlive the scope.
  const ShowBusyCursor& show_;
  bool busy_ = true;
};

AutomationRef Get(const AutomationRef& object, std::u16string_view member,
                  std::initializer_list<Argument> arguments = {}) {
  return ObjectFrom(Invoke(object, member, kGet, arguments), member);
}

}  // namespace

bool ExportToExcel(const ExportRows& rows, const std::u16string& path,
                   const ShowBusyCursor& showBusyCursor) {
  BusyCursorScope busy(showBusyCursor);
  AutomationRef application;
  try {
    application = CreateAutomationObject(u"Excel.Application");
  } catch (const Failure&) {
    return false;
  }

  Invoke(Get(application, u"WorkBooks"), u"Add", CallKind::Method);
  // Built in place, not through Positional: GCC 12 with the sanitizers at -O2
  // takes the string of a moved variant for uninitialized.
  const Argument first{{}, 1};
  const AutomationRef firstSheet =
      Get(Get(application, u"WorkBooks", {first}), u"WorkSheets", {first});
  Invoke(firstSheet, u"Name", CallKind::PropertyPut, {Positional(u"sheet1")});
  const AutomationRef sheet =
      Get(Get(application, u"Workbooks", {first}), u"WorkSheets", {Positional(u"sheet1")});

  const int count = rows.Count();
  for (int row = 0; row < count; ++row) {
    const ExportRow texts = rows.GetRow(row);
    for (std::size_t column = 0; column < texts.size(); ++column) {
      // Cells count from 1 and the loops from 0: the last text of row 0, at column 6, goes to cell
      // (1, 7).
      Invoke(sheet, u"cells", CallKind::PropertyPut,
             {Positional(row + 1), Positional(static_cast<int>(column) + 1),
              Positional(texts[column])});
    }
  }

  Invoke(Get(application, u"ActiveWorkbook"), u"SaveAs", CallKind::Method,
         {Named(u"FileName", path)});
  // The normal cursor returns once SaveAs has succeeded, before the workbook is closed.
  busy.Restore();
  Invoke(Get(application, u"ActiveWorkbook"), u"Close", CallKind::Method);
  return true;
}

}  // namespace velkor
