/*
 * Fills an export row from a result record through the member pointers in kResultColumns.
 */
#include "app/ResultListRows.h"

#include <tuple>

#include "harvest/ResultColumns.h"

namespace velkor {

// Keeps the loop below inside the table.
static_assert(std::tuple_size_v<ExportRow> == kResultColumns.size() - kFirstExportedColumn);

ExportRow ResultListRows::GetRow(int index) const {
  const ShopRecord& record = list_.Row(index);
  ExportRow row;
  for (std::size_t i = 0; i < row.size(); ++i)
    row[i] = record.*kResultColumns[kFirstExportedColumn + i].Field;
  return row;
}

}  // namespace velkor
