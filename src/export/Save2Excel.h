#pragma once

#include <array>
#include <functional>
#include <string>

namespace velkor {

// The seven texts of a row that reach the sheet, ShopTitle to ShopUrl.
using ExportRow = std::array<std::u16string, 7>;

// The rows an export reads: Count once, then every row from the top.
class ExportRows {
 public:
  virtual ~ExportRows() = default;
  virtual int Count() const = 0;
  virtual ExportRow GetRow(int index) const = 0;
};

// Shows the busy cursor for the whole program (true) or the normal one (false).
using ShowBusyCursor = std::function<void(bool busy)>;

// Writes the rows into a new workbook of the spreadsheet application
// ("Excel.Application"), one cell per automation call, and has it saved under
// `path`. Answers false, having created nothing, when the application cannot be
// started; every later failure is raised. The busy cursor shows meanwhile.
bool ExportToExcel(const ExportRows& rows, const std::u16string& path,
                   const ShowBusyCursor& showBusyCursor);

}  // namespace velkor
