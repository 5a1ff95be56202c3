#include "cli/PrintableRows.h"

#include "cli/PrintableText.h"

namespace velkor {

ExportRow PrintableRows::GetRow(int index) const {
  ExportRow row = rows_.GetRow(index);
  for (std::u16string& field : row)
    field = ReplaceUnprintable(field);
  return row;
}

}  // namespace velkor
