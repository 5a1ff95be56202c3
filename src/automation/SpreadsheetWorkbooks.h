#pragma once

#include <memory>
#include <vector>

#include "automation/Automation.h"

namespace velkor {

class SpreadsheetWorkbook;

// The open workbooks of one application instance; the one added last is active.
class SpreadsheetWorkbooks : public AutomationObject,
                             public std::enable_shared_from_this<SpreadsheetWorkbooks> {
 public:
  Variant Invoke(std::u16string_view member, CallKind kind,
                 std::span<const Argument> arguments) override;

  // Counting from 1; null when there is no such workbook.
  std::shared_ptr<SpreadsheetWorkbook> Item(std::int32_t index) const;
  // Null when no workbook is open.
  std::shared_ptr<SpreadsheetWorkbook> Active() const;
  void Remove(const SpreadsheetWorkbook* workbook);

 private:
  std::vector<std::shared_ptr<SpreadsheetWorkbook>> workbooks_;
};

}  // namespace velkor
