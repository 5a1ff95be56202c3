#pragma once

#include "export/Save2Excel.h"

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

}  // namespace velkor
