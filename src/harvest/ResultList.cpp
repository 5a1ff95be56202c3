/*
 * Holds the result rows and tells an optional listener about each change. Clear and Append wrap
 * the change in a Begin/End pair, while a sort collects the range of exchanged rows and reports it
 * once at the end.
 */
#include "harvest/ResultList.h"

#include <algorithm>
#include <utility>

#include "harvest/SalesValue.h"

namespace velkor {

void ResultList::Clear() {
  if (listener_)
    listener_->BeginClear();
  rows_.clear();
  if (listener_)
    listener_->EndClear();
}

void ResultList::Append(const ShopRecord& record, std::u16string shopScheme) {
  // Count() before the push is the index the new row will get.
  if (listener_)
    listener_->BeginAppend(Count());
  rows_.push_back({record, std::move(shopScheme)});
  if (listener_)
    listener_->EndAppend();
}

std::u16string ResultList::ShopAddress(int index) const {
  const Entry& row = rows_.at(static_cast<size_t>(index));
  return row.ShopScheme + row.Record.ShopUrl;
}

void ResultList::SortBySales() {
  ChangedRows changed;
  try {
    SortRows(changed);
  } catch (...) {
    // Exchanges made before the exception stay in the list, so the listener must hear of them
    // before it is rethrown.
    Tell(changed);
    throw;
  }
  Tell(changed);
}

// Every pass starts by comparing row i with itself and converts both texts
// anew for each comparison, so equal values end where these exchanges put them.
void ResultList::SortRows(ChangedRows& changed) {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    // Starting at i means that even a single row has its text converted, and a rejected text
    // throws there too.
    for (int j = i; j < n; ++j) {
      const auto a = SalesValue(Row(i).Sales);
      const auto b = SalesValue(Row(j).Sales);
      // Sales of 1, 3, 2 become 3, 1, 2 in the first pass and 3, 2, 1 in the second; the reported
      // range is 0 to 2.
      if (a < b)
        ExchangeRows(i, j, changed);
    }
  }
}

void ResultList::ExchangeRows(int i, int j, ChangedRows& changed) {
  auto& first = rows_.at(static_cast<size_t>(i));
  auto& second = rows_.at(static_cast<size_t>(j));
  if (i == j)
    return;
  std::swap(first, second);
  const int low = std::min(i, j);
  const int high = std::max(i, j);
  // -1 means no exchange yet; a plain min would keep it forever.
  changed.First = changed.First < 0 ? low : std::min(changed.First, low);
  changed.Last = std::max(changed.Last, high);
}

void ResultList::Tell(const ChangedRows& changed) {
  if (listener_ && changed.First >= 0)
    listener_->RowsChanged(changed.First, changed.Last);
}

}  // namespace velkor
