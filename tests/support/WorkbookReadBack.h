#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velkor::test {

using CsvRows = std::vector<std::vector<std::string>>;

// Workbooks read back by programs we did not write; each throws
// std::runtime_error when the program cannot read the file.

// The first sheet's cells as UTF-8 texts, one vector a row, as LibreOffice in
// headless mode (with a profile of its own) converts it to CSV. LibreOffice
// writes an empty sheet as one empty line.
CsvRows ReadFirstSheetAsCsv(const std::filesystem::path& workbook);

// The first sheet's cells as UTF-8 texts, one vector a row, as Debian's
// openpyxl reads them.
CsvRows ReadFirstSheetWithOpenpyxl(const std::filesystem::path& workbook);

// The names of the workbook's sheets, in order, as Debian's openpyxl reads them.
// (LibreOffice 7.4 renames a lone sheet "sheet1" on import, as it clashes
// with its own default sheet "Sheet1" when case is ignored.)
std::vector<std::string> ReadSheetNames(const std::filesystem::path& workbook);

// The rows of a CSV file as Python's csv module reads it (strict, a leading
// byte-order mark dropped).
CsvRows ReadCsvWithPython(const std::filesystem::path& file);

// Splits comma-separated values with double-quote quoting.
CsvRows ParseCsv(const std::string& text);

}  // namespace velkor::test
