#pragma once

#include "export/Save2Excel.h"
#include "harvest/ResultList.h"

namespace velkor {

// What an export reads of the result list: the texts of the exported columns,
// from the rows as they stand.
class ResultListRows : public ExportRows {
 public:
  explicit ResultListRows(const ResultList& list) : list_(list) {}

  int Count() const override { return list_.Count(); }
  ExportRow GetRow(int index) const override;

 private:
  const ResultList& list_;
};

}  // namespace velkor
