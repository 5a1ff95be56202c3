/*
 * Presents a ResultList to Qt's views as a table without copying its rows. Views pull cells
 * through data, which reads the list at that moment; the list pushes its changes through the
 * listener methods, which become Qt's model signals. Each Begin call must come before the list
 * changes and its End call after.
 */
#include "ui/ResultListModel.h"

#include <numeric>

#include "ui/QtText.h"

namespace velkor {

namespace {

Qt::Alignment QtAlignment(ColumnAlignment alignment) {
  return (alignment == ColumnAlignment::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

}  // namespace

int ResultListModel::FixedColumnsWidth() {
  // Sums the Width of every entry, so a column meant to take the remaining space has to carry 0 to
  // leave the total right.
  return std::accumulate(kResultColumns.begin(), kResultColumns.end(), 0,
                         [](int sum, const ResultColumn& column) { return sum + column.Width; });
}

ResultListModel::ResultListModel(ResultList& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {
  // The list must outlive the model, whose destructor calls it once more to take itself off as
  // listener.
  rows_.SetListener(this);
}

ResultListModel::~ResultListModel() {
  rows_.SetListener(nullptr);
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent asks for the children of a cell, and a table's cells have none.
  return parent.isValid() ? 0 : rows_.Count();
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.Count())
    return {};
  // Field is a pointer to a member of the row, so the column table alone decides which text a
  // column shows.
  if (role == Qt::DisplayRole)
    return ToQString(rows_.Row(index.row()).*kResultColumns.at(index.column()).Field);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(QtAlignment(kResultColumns.at(index.column()).Alignment));
  return {};
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
    return {};
  if (role == Qt::DisplayRole)
    return ToQString(kResultColumns.at(section).Caption);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(QtAlignment(kResultColumns.at(section).Alignment));
  return {};
}

void ResultListModel::BeginAppend(int row) {
  // First and last are the same row: the list announces appended rows one at a time.
  beginInsertRows({}, row, row);
}

void ResultListModel::EndAppend() {
  endInsertRows();
}

void ResultListModel::BeginClear() {
  beginResetModel();
}

void ResultListModel::EndClear() {
  endResetModel();
}

// One notice for the whole range keeps the selection on its position, as a
// layout change (which moves it with its row) or a reset (which clears it)
// would not.
void ResultListModel::RowsChanged(int first, int last) {
  // Both corners are inclusive. Only the display role is named, as alignment depends on the column
  // and not on the row's content.
  emit dataChanged(index(first, 0), index(last, kColumnCount - 1), {Qt::DisplayRole});
}

}  // namespace velkor
