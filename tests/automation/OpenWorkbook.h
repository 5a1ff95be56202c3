#pragma once

// The workbook and failure helpers both SpreadsheetApplication test files use, kept in one place.

#include <filesystem>
#include <functional>
#include <string>

#include "automation/Automation.h"
#include "automation/AutomationServers.h"
#include "platform/Utf.h"

namespace velkor::test {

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

inline std::u16string MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const AutomationFailure& failure) {
    return failure.Message();
  }
  return u"(no failure)";
}

}  // namespace velkor::test
