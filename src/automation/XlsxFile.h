#pragma once

#include <span>
#include <string>
#include <string_view>

#include "automation/CellStore.h"

namespace velkor {

// One sheet of a workbook to write: its name and its cells.
struct SheetToWrite {
  std::u16string Name;
  CellStore* Cells;
};

// `path` as the spreadsheet application saves it: a last path component
// without an extension (a "." followed by at least one character) gets ".xlsx".
std::u16string WithWorkbookExtension(std::u16string_view path);

// Writes an .xlsx workbook with these sheets, every cell as a text, and puts it
// in place of `path` whole or not at all (output/ReplaceFile.h). Cells are
// streamed in row order, so memory stays small whatever the sheet's size.
// Raises AutomationFailure with the library's description when any step fails.
void WriteXlsxFile(std::u16string_view path, std::span<const SheetToWrite> sheets);

}  // namespace velkor
