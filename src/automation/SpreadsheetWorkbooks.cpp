/*
 * Keeps the open workbooks in the order they were added, which gives both their numbers and the
 * active one. Closing a workbook renumbers those after it: of A, B and C, closing B makes C number
 * 2, still active.
 */
#include "automation/SpreadsheetWorkbooks.h"

#include <algorithm>

#include "automation/MemberCall.h"
#include "automation/SpreadsheetWorkbook.h"

namespace velkor {

Variant SpreadsheetWorkbooks::Invoke(std::u16string_view member, CallKind kind,
                                     std::span<const Argument> arguments) {
  const MemberCall call(member, kind, arguments);
  if (call.Is(u"Add")) {
    call.Expect(CallKind::Method, 0);
    workbooks_.push_back(std::make_shared<SpreadsheetWorkbook>(weak_from_this()));
    return workbooks_.back();
  }
  call.FailUnknown();
}

std::shared_ptr<SpreadsheetWorkbook> SpreadsheetWorkbooks::Item(std::int32_t index) const {
  if (index < 1 || static_cast<std::size_t>(index) > workbooks_.size()) {
    return nullptr;
  }
  return workbooks_[static_cast<std::size_t>(index - 1)];
}

std::shared_ptr<SpreadsheetWorkbook> SpreadsheetWorkbooks::Active() const {
  return workbooks_.empty() ? nullptr : workbooks_.back();
}

void SpreadsheetWorkbooks::Remove(const SpreadsheetWorkbook* workbook) {
  // Matched by address; a workbook already removed changes nothing. A client's own reference keeps
  // a removed workbook alive.
  std::erase_if(workbooks_, [&](const auto& open) { return open.get() == workbook; });
}

}  // namespace velkor
