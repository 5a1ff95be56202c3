#pragma once

#include <filesystem>

#include "WindowFixture.h"

namespace velkor::test {

// The harvest by which the Windows window is compared with the Linux one: two
// Chinese keywords of two pages each typed in, Start, then the export. Leaves
// in the folder, which is the current one meanwhile, the page dump, the rows
// (rows.txt: a line a row, its eight texts tab-separated, UTF-8) and the
// workbook (shops.xlsx).
void HarvestAndExport(TForm1& form, FakeDesktop& desktop, const std::filesystem::path& folder);

}  // namespace velkor::test
