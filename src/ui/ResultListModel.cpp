#include "ResultListModel.h"

#include <array>
#include <numeric>

#include "QtText.h"

namespace velkor {

namespace {

struct Column {
  const char16_t* caption;
  int width;
  Qt::Alignment alignment;
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

const std::array<Column, ResultListModel::kColumnCount> kColumns = {{
    {u" 索引", 50, kLeft},
    {u"店铺ID", 100, kLeft},
    {u"旺旺ID", 100, kLeft},
    {u"地址", 100, kLeft},
    {u"销量", 50, kLeft},
    {u"(单击销量排序)手机号", 150, kRight},
    {u"主营(双击打开店铺网页)", 0, kLeft},
    {u"店铺网页地址", 134, kLeft},
}};

const std::u16string& Cell(const ShopRecord& record, int column) {
  switch (column) {
    case 0:
      return record.RowNumber;
    case 1:
      return record.ShopTitle;
    case 2:
      return record.WangwangId;
    case 3:
      return record.Address;
    case 4:
      return record.Sales;
    case 5:
      return record.Contact;
    case 6:
      return record.MainBusiness;
    default:
      return record.ShopUrl;
  }
}

}  // namespace

int ResultListModel::ColumnWidth(int column) {
  return kColumns.at(column).width;
}

int ResultListModel::FixedColumnsWidth() {
  return std::accumulate(kColumns.begin(), kColumns.end(), 0,
                         [](int sum, const Column& column) { return sum + column.width; });
}

ResultListModel::ResultListModel(ResultList& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {
  rows_.SetListener(this);
}

ResultListModel::~ResultListModel() {
  rows_.SetListener(nullptr);
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_.Count();
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.Count())
    return {};
  if (role == Qt::DisplayRole)
    return ToQString(Cell(rows_.Row(index.row()), index.column()));
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(kColumns.at(index.column()).alignment);
  return {};
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
    return {};
  if (role == Qt::DisplayRole)
    return ToQString(kColumns.at(section).caption);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(kColumns.at(section).alignment);
  return {};
}

void ResultListModel::BeginAppend(int row) {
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
  emit dataChanged(index(first, 0), index(last, kColumnCount - 1), {Qt::DisplayRole});
}

}  // namespace velkor
