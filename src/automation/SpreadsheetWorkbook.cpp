/*
 * Carries out the member calls on workbooks and their sheets. A workbook starts with one sheet,
 * "Sheet1", and no member adds another. Cell writes gather in the sheet's CellStore and reach the
 * disk only through SaveAs, which leaves the workbook open; Close takes it out of its collection
 * without saving.
 */
#include "automation/SpreadsheetWorkbook.h"

#include "automation/SpreadsheetWorkbooks.h"
#include "automation/XlsxFile.h"

namespace velkor {

namespace {

// The size of a sheet in the .xlsx format.
constexpr std::int32_t kMaxRows = 1048576;
// One less than this still fits the 16-bit column of CellStore.
constexpr std::int32_t kMaxColumns = 16384;

}  // namespace

Variant SpreadsheetWorksheet::Invoke(std::u16string_view member, CallKind kind,
                                     std::span<const Argument> arguments) {
  const MemberCall call(member, kind, arguments);
  if (call.Is(u"Name")) {
    call.Expect(CallKind::PropertyPut, 1);
    // Any text is accepted here; a name the file format does not allow is refused when the
    // workbook is written.
    name_ = call.Text(call.PositionalValue(0));
    return {};
  }
  if (call.Is(u"Cells")) {
    call.Expect(CallKind::PropertyPut, 3);
    const std::int32_t row = call.Integer(call.PositionalValue(0));
    const std::int32_t column = call.Integer(call.PositionalValue(1));
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) {
      call.Fail(u"was given a cell outside the sheet");
    }
    // Members count from 1 and the store from 0, so cell (1, 3) is kept at row 0, column 2. The
    // range check must come first, as a row of 0 would wrap to the largest unsigned value.
    cells_.Set(static_cast<std::uint32_t>(row - 1), static_cast<std::uint16_t>(column - 1),
               call.Text(call.PositionalValue(2)));
    return {};
  }
  call.FailUnknown();
}

// The collection owns its workbooks, so the way back is weak; a strong one would form a cycle that
// keeps both alive.
SpreadsheetWorkbook::SpreadsheetWorkbook(std::weak_ptr<SpreadsheetWorkbooks> owner)
    : owner_(std::move(owner)), sheets_{std::make_shared<SpreadsheetWorksheet>(u"Sheet1")} {}

Variant SpreadsheetWorkbook::Invoke(std::u16string_view member, CallKind kind,
                                    std::span<const Argument> arguments) {
  const MemberCall call(member, kind, arguments);
  if (call.Is(u"Worksheets")) {
    call.Expect(CallKind::PropertyGet, 1);
    return Worksheet(call);
  }
  if (call.Is(u"SaveAs")) {
    // The path may come by position or as FileName. If both are given the named one wins; if
    // neither is, this check passes and NamedOrPositional raises the failure.
    call.Expect(CallKind::Method, call.PositionalCount() == 0 ? 0 : 1, u"FileName");
    SaveAs(call);
    return {};
  }
  if (call.Is(u"Close")) {
    call.Expect(CallKind::Method, 0);
    if (auto owner = owner_.lock()) {
      // This may release the last owner of the workbook, so no field is touched afterwards.
      owner->Remove(this);
    }
    return {};
  }
  call.FailUnknown();
}

// A sheet by its number counting from 1, or by its name.
AutomationRef SpreadsheetWorkbook::Worksheet(const MemberCall& call) const {
  const Variant& key = call.PositionalValue(0);
  if (const auto* name = std::get_if<std::u16string>(&key)) {
    for (const auto& sheet : sheets_) {
      if (SameMemberName(sheet->Name(), *name)) {
        return sheet;
      }
    }
    call.Fail(u"has no sheet \"" + *name + u"\"");
  }
  const std::int32_t index = call.Integer(key);
  if (index < 1 || static_cast<std::size_t>(index) > sheets_.size()) {
    call.Fail(u"has no sheet of that number");
  }
  return sheets_[static_cast<std::size_t>(index - 1)];
}

void SpreadsheetWorkbook::SaveAs(const MemberCall& call) {
  const std::u16string path = call.Text(call.NamedOrPositional(u"FileName", 0));
  std::vector<SheetToWrite> sheets;
  for (const auto& sheet : sheets_) {
    // Only a pointer to the cells is handed over; sheets_ keeps them alive during the write.
    sheets.push_back({sheet->Name(), &sheet->Cells()});
  }
  WriteXlsxFile(WithWorkbookExtension(path), sheets);
}

}  // namespace velkor
