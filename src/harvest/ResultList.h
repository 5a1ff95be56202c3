#pragma once

#include <string>
#include <vector>

#include "harvest/ShopRecord.h"

namespace velkor {

// How a view learns what changed in a ResultList. The Begin/End pairs bracket
// the change, as item models need.
class ResultListListener {
 public:
  virtual ~ResultListListener() = default;
  virtual void BeginAppend(int row) = 0;
  virtual void EndAppend() = 0;
  virtual void BeginClear() = 0;
  virtual void EndClear() = 0;
  // Rows first..last (inclusive) may now hold other texts. Told once at the
  // end of a sort that exchanged rows, also when a rejected sales text
  // stopped it.
  virtual void RowsChanged(int first, int last) = 0;
};

// The rows of the report list: the only store of results.
class ResultList {
 public:
  void SetListener(ResultListListener* listener) { listener_ = listener; }

  void Clear();
  // shopScheme is "http://" or "https://": the scheme of the results page
  // that listed the shop, which its ShopUrl leaves out.
  void Append(const ShopRecord& record, std::u16string shopScheme);
  int Count() const { return static_cast<int>(rows_.size()); }
  ShopRecord GetRow(int index) const { return rows_.at(static_cast<size_t>(index)).Record; }
  // For views that only read: no copy.
  const ShopRecord& Row(int index) const { return rows_[static_cast<size_t>(index)].Record; }
  // The address of the row's shop page: its scheme, then ShopUrl unchanged.
  std::u16string ShopAddress(int index) const;
  // Descending by SalesValue. Each row i is compared with every row from i on
  // and exchanged with any that sells more, so rows of equal sales end where
  // those exchanges put them. A rejected text throws ConversionFailure with
  // the exchanges made so far kept.
  void SortBySales();

 private:
  // The scheme travels with the row when a sort moves it.
  struct Entry {
    ShopRecord Record;
    std::u16string ShopScheme;
  };
  struct ChangedRows {
    int First = -1;
    int Last = -1;
  };

  void ExchangeRows(int i, int j, ChangedRows& changed);
  void SortRows(ChangedRows& changed);
  void Tell(const ChangedRows& changed);

  std::vector<Entry> rows_;
  ResultListListener* listener_ = nullptr;
};

}  // namespace velkor
