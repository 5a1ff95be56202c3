#pragma once

#include <filesystem>
#include <string>

#include "harvest/ResultList.h"
#include "harvest/ShopRecordStream.h"

namespace velkor {

// The rows as JSON Lines: one object a row, in list order, with the eight
// ShopRecord fields under their names, in column order, each a JSON string;
// UTF-8, each line ended by LF.
std::string JsonLinesText(const ResultList& rows);

// Puts a file of JsonLinesText(rows) in place of the one at path, whole (see
// ReplaceFile). Throws FileFailure naming the path and the system's reason.
void SaveJsonLinesFile(const ResultList& rows, const std::filesystem::path& path);
// The same of rows handed one at a time, written in pieces as they come.
void SaveJsonLinesFile(const ShopRecordStream& rows, const std::filesystem::path& path);

}  // namespace velkor
