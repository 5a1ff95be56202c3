#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "export/Save2Excel.h"
#include "harvest/ShopRecordStream.h"

namespace velkor {

// Whether a text that a spreadsheet program would take for a formula is kept
// from it. Shop texts come from strangers.
enum class CsvFormulas {
  // A field beginning with "=", "+", "-", "@", a tab, a CR or an apostrophe
  // gets one more apostrophe in front: a reader that strips exactly one
  // leading apostrophe gets every text back.
  Defused,
  // Every text as it is, for programs that read the file.
  Raw,
};

// The rows as comma-separated values in UTF-8 after a byte-order mark (so a
// spreadsheet program opens Chinese text right), fields quoted where RFC 4180
// needs it, lines ended by CR LF: first the captions of the exported columns,
// then one line a row.
std::string CsvText(const ExportRows& rows, CsvFormulas formulas);

// Puts a file holding CsvText(rows, formulas) in place of `path`, whole or not
// at all (output/ReplaceFile.h). Throws FileFailure naming the path and the
// system's reason.
void SaveCsvFile(const ExportRows& rows, CsvFormulas formulas, const std::filesystem::path& path);

// The same CSV of rows handed one at a time, so that none is held for long:
// each piece of about a mebibyte goes to take as it is made, the last one
// possibly empty; or into the file at path.
using TakePiece = std::function<void(std::string_view piece)>;
void WriteCsv(const ShopRecordStream& rows, CsvFormulas formulas, const TakePiece& take);
void SaveCsvFile(const ShopRecordStream& rows, CsvFormulas formulas,
                 const std::filesystem::path& path);

}  // namespace velkor
