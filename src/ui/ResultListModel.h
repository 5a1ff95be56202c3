#pragma once

#include <QAbstractTableModel>

#include "ResultList.h"

namespace velkor {

// Shows the rows of a ResultList, the eight texts of a row in eight columns.
// The list stays the only store; the model only reads it and passes its
// changes on to the views.
class ResultListModel : public QAbstractTableModel, private ResultListListener {
 public:
  static constexpr int kColumnCount = 8;
  // The column that takes the width the other seven leave.
  static constexpr int kAutomaticColumn = 6;

  // Pixels; the automatic column has none of its own.
  static int ColumnWidth(int column);
  // What the seven fixed columns take together.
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
