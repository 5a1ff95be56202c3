#pragma once

#include "export/Save2Excel.h"
#include "harvest/ShopRecordStream.h"

namespace velkor {

// The rows with every field as ReplaceUnprintable makes it, for a CSV that
// goes to a terminal: the writer's own line ends stay.
class PrintableRows : public ExportRows {
 public:
  explicit PrintableRows(const ExportRows& rows) : rows_(rows) {}

  int Count() const override { return rows_.Count(); }
  ExportRow GetRow(int index) const override;

 private:
  const ExportRows& rows_;
};

// The same for rows handed one at a time, from a journal.
ShopRecordStream PrintableStream(ShopRecordStream rows);

}  // namespace velkor
