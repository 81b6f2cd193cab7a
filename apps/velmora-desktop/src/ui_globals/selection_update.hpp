#pragma once
// A complete new timeline selection, as the selection callbacks return it.

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace velmora::ui {

class SelectionUpdate {
  Q_GADGET
  Q_PROPERTY(QString clip_id MEMBER clip_id)
  Q_PROPERTY(QString track_id MEMBER track_id)
  Q_PROPERTY(QStringList ids MEMBER ids)

 public:
  QString clip_id;
  QString track_id;
  QStringList ids;

  friend bool operator==(const SelectionUpdate&, const SelectionUpdate&) = default;
};

}  // namespace velmora::ui

Q_DECLARE_METATYPE(velmora::ui::SelectionUpdate)
