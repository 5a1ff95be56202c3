/*
 * Appends each write to a text pool and an entry list, and puts the entries in order only when
 * they are visited. An overwritten text stays in the pool, so memory grows with writes, not with
 * cells.
 */
#include "automation/CellStore.h"

#include <algorithm>
#include <tuple>

#include "platform/Utf.h"

namespace velkor {

namespace {

// Cuts at the cell limit without splitting a surrogate pair.
std::u16string_view CutToCellLimit(std::u16string_view text) {
  if (text.size() <= CellStore::kMaxCellText) {
    return text;
  }
  std::size_t length = CellStore::kMaxCellText;
  const char16_t last = text[length - 1];
  // A high surrogate at index 32766 followed by a low one at 32767 would be halved, so the cut
  // moves back to 32766 units.
  if (last >= 0xD800 && last <= 0xDBFF && text[length] >= 0xDC00 && text[length] <= 0xDFFF) {
    --length;
  }
  return text.substr(0, length);
}

}  // namespace

void CellStore::Set(std::uint32_t row, std::uint16_t column, std::u16string_view text) {
  const std::string utf8 = ToUtf8(CutToCellLimit(text));
  entries_.push_back({pool_.size(), static_cast<std::uint32_t>(utf8.size()), row, column});
  pool_ += utf8;
}

void CellStore::ForEachInRowOrder(const CellVisitor& visit) {
  // Offsets grow with every write, so they keep the writes to one cell in order.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.row, a.column, a.offset) < std::tie(b.row, b.column, b.offset);
  });
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    // Of the entries for one cell, only the one sorted last counts. If that one is empty, the cell
    // is skipped altogether.
    const bool overwrittenLater = i + 1 < entries_.size() && entries_[i + 1].row == entry.row &&
                                  entries_[i + 1].column == entry.column;
    if (!overwrittenLater && entry.size > 0) {
      // The view points into the pool, so a visitor must not call Set.
      visit(entry.row, entry.column, std::string_view(pool_).substr(entry.offset, entry.size));
    }
  }
}

}  // namespace velkor
