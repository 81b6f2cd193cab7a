#pragma once
// The window's and the widget kit's Qt-free decisions, offered to QML as the
// singleton `ShellLogic`. The QML carries the results out on the globals.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

namespace velmora::window {

class ShellLogic : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The window key handler's decision for a key code and the toolkit's
  // modifier flags, given which surfaces are open: {action, accepted,
  // save_with_shift, dx, dy, frames}. `action` is the snake_case name of the
  // action, "none" for none.
  Q_INVOKABLE QVariantMap decide_key(int key, int modifiers, const QVariantMap& surfaces) const;

  // Pane limits and clamping for the window's size, open panes and theme:
  // {library_width, inspector_width, assistant_width, timeline_height}.
  Q_INVOKABLE QVariantMap pane_limits(const QVariantMap& layout, const QVariantMap& sizes) const;
  Q_INVOKABLE QVariantMap clamp_pane_sizes(const QVariantMap& layout, const QVariantMap& sizes) const;
  Q_INVOKABLE int layout_signature(const QVariantMap& layout) const;

  // Scroll bar geometry along its axis.
  Q_INVOKABLE qreal scrollbar_thumb_length(qreal track, qreal content, qreal visible, qreal thumb_min) const;
  Q_INVOKABLE qreal scrollbar_thumb_pos(qreal track, qreal content, qreal visible, qreal thumb_min, qreal offset) const;
  Q_INVOKABLE qreal scrollbar_travel(qreal track, qreal content, qreal visible, qreal thumb_min) const;
  Q_INVOKABLE qreal scrollbar_press(qreal track, qreal content, qreal visible, qreal thumb_min, qreal offset,
                                    qreal pointer) const;
  // The offset while dragging; `offset` back unchanged when the thumb cannot travel.
  Q_INVOKABLE qreal scrollbar_drag(qreal track, qreal content, qreal visible, qreal thumb_min, qreal offset,
                                   qreal start_offset, qreal start_pointer, qreal pointer) const;

  // Number box: the number a text reads as (undefined when it does not
  // read), and the whole-number display of a value.
  Q_INVOKABLE QVariant read_number(const QString& text) const;
  Q_INVOKABLE QString whole_number_text(qreal value) const;
  Q_INVOKABLE QString export_label(bool job_running, qreal progress) const;
};

}  // namespace velmora::window
