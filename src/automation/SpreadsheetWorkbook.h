#pragma once

#include <memory>
#include <string>
#include <vector>

#include "automation/Automation.h"
#include "automation/CellStore.h"
#include "automation/MemberCall.h"

namespace velkor {

class SpreadsheetWorkbooks;

// A sheet: its name and its cells, each written as a text.
class SpreadsheetWorksheet : public AutomationObject {
 public:
  explicit SpreadsheetWorksheet(std::u16string name) : name_(std::move(name)) {}

  Variant Invoke(std::u16string_view member, CallKind kind,
                 std::span<const Argument> arguments) override;

  const std::u16string& Name() const { return name_; }
  CellStore& Cells() { return cells_; }

 private:
  std::u16string name_;
  CellStore cells_;
};

// A workbook: its sheets, saved as an .xlsx file by SaveAs.
class SpreadsheetWorkbook : public AutomationObject {
 public:
  explicit SpreadsheetWorkbook(std::weak_ptr<SpreadsheetWorkbooks> owner);

  Variant Invoke(std::u16string_view member, CallKind kind,
                 std::span<const Argument> arguments) override;

 private:
  AutomationRef Worksheet(const MemberCall& call) const;
  void SaveAs(const MemberCall& call);

  std::weak_ptr<SpreadsheetWorkbooks> owner_;
  std::vector<std::shared_ptr<SpreadsheetWorksheet>> sheets_;
};

}  // namespace velkor
