#pragma once

#include <filesystem>
#include <string>

#include "export/Save2Excel.h"

namespace velkor {

// The rows as comma-separated values in UTF-8 after a byte-order mark (so a
// spreadsheet program opens Chinese text right), fields quoted where RFC 4180
// needs it, lines ended by CR LF: first the captions of the exported columns,
// then one line a row.
std::string CsvText(const ExportRows& rows);

// Replaces the file's content with CsvText(rows). Throws FileFailure naming
// the path and the system's reason.
void SaveCsvFile(const ExportRows& rows, const std::filesystem::path& path);

}  // namespace velkor
