#pragma once
// A UI list property: a list model of records (gadgets held in QVariants) or
// plain values. Replacing the list compares row by row, so views keep their
// delegates for rows that did not change. Delegates read `modelData`.

#include <QtCore/QAbstractListModel>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

namespace velmora::ui {

class RecordListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY count_changed)

 public:
  explicit RecordListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  enum Role { ModelDataRole = Qt::UserRole + 1 };

  [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  [[nodiscard]] int count() const { return static_cast<int>(rows_.size()); }
  // The rows as stored (implicitly shared; nothing is rebuilt).
  [[nodiscard]] const QVariantList& rows() const { return rows_; }
  Q_INVOKABLE QVariant get(int row) const;

  // New contents: changed rows are replaced in place, extra rows appended or
  // removed at the end.
  void replace(const QVariantList& rows);
  // One row replaced in place; false when `row` is out of range.
  bool set_row(int row, const QVariant& value);

  Q_SIGNAL void count_changed();

 private:
  QVariantList rows_;
};

}  // namespace velmora::ui
