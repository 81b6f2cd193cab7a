#include "ui_globals/record_list_model.hpp"

namespace velmora::ui {

int RecordListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  if (role == ModelDataRole || role == Qt::DisplayRole) return rows_.at(index.row());
  return {};
}

QHash<int, QByteArray> RecordListModel::roleNames() const {
  return {{ModelDataRole, QByteArrayLiteral("modelData")}, {Qt::DisplayRole, QByteArrayLiteral("display")}};
}

QVariant RecordListModel::get(int row) const {
  if (row < 0 || row >= count()) return {};
  return rows_.at(row);
}

void RecordListModel::replace(const QVariantList& rows) {
  const int old_count = count();
  const int new_count = static_cast<int>(rows.size());
  const int common = std::min(old_count, new_count);
  if (new_count < old_count) {
    beginRemoveRows(QModelIndex(), new_count, old_count - 1);
    rows_.resize(new_count);
    endRemoveRows();
  }
  // Consecutive changed rows are announced as one range.
  int first_changed = -1;
  for (int row = 0; row <= common; ++row) {
    const bool changed = row < common && rows_.at(row) != rows.at(row);
    if (changed) {
      rows_[row] = rows.at(row);
      if (first_changed < 0) first_changed = row;
    } else if (first_changed >= 0) {
      Q_EMIT dataChanged(index(first_changed), index(row - 1));
      first_changed = -1;
    }
  }
  if (new_count > old_count) {
    beginInsertRows(QModelIndex(), old_count, new_count - 1);
    for (int row = old_count; row < new_count; ++row) rows_.append(rows.at(row));
    endInsertRows();
  }
  if (new_count != old_count) Q_EMIT count_changed();
}

bool RecordListModel::set_row(int row, const QVariant& value) {
  if (row < 0 || row >= count()) return false;
  if (rows_.at(row) == value) return true;
  rows_[row] = value;
  Q_EMIT dataChanged(index(row), index(row));
  return true;
}

}  // namespace velmora::ui
