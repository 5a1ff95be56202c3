#pragma once

#include <QAbstractTableModel>

#include "harvest/ResultColumns.h"
#include "harvest/ResultList.h"

namespace velkor {

// Shows the rows of a ResultList, one column for each of kResultColumns.
// The list stays the only store; the model only reads it and passes its
// changes on to the views.
class ResultListModel : public QAbstractTableModel, private ResultListListener {
 public:
  static constexpr int kColumnCount = static_cast<int>(kResultColumns.size());

  // What the columns of fixed width take together, in pixels.
  static int FixedColumnsWidth();

  explicit ResultListModel(ResultList& rows, QObject* parent = nullptr);
  ~ResultListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void BeginAppend(int row) override;
  void EndAppend() override;
  void BeginClear() override;
  void EndClear() override;
  void RowsChanged(int first, int last) override;

  ResultList& rows_;
};

}  // namespace velkor
