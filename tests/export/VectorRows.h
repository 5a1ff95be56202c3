#pragma once

#include <vector>

#include "export/Save2Excel.h"

namespace velkor::test {

// Rows held in a vector, counting how often the export asks for their number.
class VectorRows : public ExportRows {
 public:
  explicit VectorRows(std::vector<ExportRow> rows = {}) : rows_(std::move(rows)) {}

  int Count() const override {
    ++countCalls;
    return static_cast<int>(rows_.size());
  }
  ExportRow GetRow(int index) const override { return rows_.at(static_cast<std::size_t>(index)); }

  mutable int countCalls = 0;

 private:
  std::vector<ExportRow> rows_;
};

}  // namespace velkor::test
