#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The texts of one sheet's cells, kept compactly until the sheet is written:
// every text in one UTF-8 pool, and a small entry per write. A later write to
// the same cell wins; an empty text leaves the cell empty.
class CellStore {
 public:
  // The most UTF-16 code units one cell holds; longer texts are cut there.
  static constexpr std::size_t kMaxCellText = 32767;

  // Row and column count from 0.
  void Set(std::uint32_t row, std::uint16_t column, std::u16string_view text);

  using CellVisitor =
      std::function<void(std::uint32_t row, std::uint16_t column, std::string_view utf8)>;
  // Visits every cell that holds a text, row by row and within a row by
  // column, as a streaming writer needs them.
  void ForEachInRowOrder(const CellVisitor& visit);

 private:
  struct Entry {
    std::uint64_t offset;
    std::uint32_t size;
    std::uint32_t row;
    std::uint16_t column;
  };

  std::string pool_;
  std::vector<Entry> entries_;
};

}  // namespace velkor
