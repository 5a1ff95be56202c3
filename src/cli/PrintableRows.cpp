#include "cli/PrintableRows.h"

#include <utility>

#include "cli/PrintableText.h"
#include "harvest/ResultColumns.h"

namespace velkor {

ExportRow PrintableRows::GetRow(int index) const {
  ExportRow row = rows_.GetRow(index);
  for (std::u16string& field : row)
    field = ReplaceUnprintable(field);
  return row;
}

ShopRecordStream PrintableStream(ShopRecordStream rows) {
  return [rows = std::move(rows)](const TakeShopRecord& take) {
    rows([&take](const ShopRecord& row) {
      ShopRecord printable = row;
      for (const ResultColumn& column : kResultColumns)
        printable.*column.Field = ReplaceUnprintable(row.*column.Field);
      take(printable);
    });
  };
}

}  // namespace velkor
