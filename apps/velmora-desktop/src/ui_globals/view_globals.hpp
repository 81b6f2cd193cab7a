#pragma once
// The timeline's and the preview's shared view state.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include "ui_globals/record_faces.hpp"
#include "ui_globals/ui_global.hpp"

namespace velmora::ui {

class TimelineStore : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(int, lane_size, 1)
  VELMORA_PROPERTY(bool, link_enabled, true)
  VELMORA_PROPERTY(bool, loop_enabled, false)
  VELMORA_PROPERTY(bool, main_magnet, true)
  VELMORA_PROPERTY(int, play_rate, 1)
  VELMORA_PROPERTY(int, play_rate_den, 1)
  VELMORA_PROPERTY(int, playhead, 0)
  VELMORA_PROPERTY(bool, playing, false)
  VELMORA_PROPERTY(bool, preview_enabled, true)
  VELMORA_PROPERTY(int, range_in, -1)
  VELMORA_PROPERTY(int, range_out, -1)
  VELMORA_PROPERTY(QString, selected_clip_id, {})
  VELMORA_PROPERTY(QStringList, selected_ids, {})
  VELMORA_PROPERTY(QString, selected_track_id, {})
  VELMORA_PROPERTY(bool, snap_enabled, true)
  VELMORA_PROPERTY(float, zoom, 3.0F)
  VELMORA_CALLBACK3(void, on_marker_added, int, const QString&, const QString&)
  VELMORA_CALLBACK1(void, on_marker_removed, const QString&)
  VELMORA_CALLBACK4(void, on_marker_set, const QString&, int, const QString&, const QString&)

 public:
  static constexpr int kSlot = 23;
  using UiGlobal::UiGlobal;

  // Makes a selection result current: ids, then track, then focused clip.
  Q_INVOKABLE void apply_selection(const velmora::ui::SelectionUpdate& update);
};

class TimelineViewState : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(qreal, viewport_x, 0.0)
  VELMORA_PROPERTY(qreal, viewport_y, 0.0)
  VELMORA_PROPERTY(qreal, viewport_width, 0.0)
  VELMORA_PROPERTY(int, view_change_count, 0)
  VELMORA_PROPERTY(int, hover_tick, -1)
  VELMORA_PROPERTY(QString, drag_clip_id, {})
  VELMORA_PROPERTY(QString, drag_track_id, {})
  VELMORA_PROPERTY(bool, drag_is_group, false)
  VELMORA_PROPERTY(int, drag_track_index, 0)
  VELMORA_PROPERTY(int, drag_start, 0)
  VELMORA_PROPERTY(int, drag_length, 0)
  VELMORA_PROPERTY(qreal, drag_dx, 0.0)
  VELMORA_PROPERTY(qreal, drag_dy, 0.0)
  VELMORA_PROPERTY(QColor, drag_color, QColor(0, 0, 0, 0))
  VELMORA_PROPERTY(QString, drag_label, {})
  VELMORA_PROPERTY(bool, drag_released, false)
  VELMORA_PROPERTY(qreal, pointer_x, 0.0)
  VELMORA_PROPERTY(qreal, pointer_y, 0.0)
  VELMORA_PROPERTY(QString, trim_clip_id, {})
  VELMORA_PROPERTY(QString, trim_track_id, {})
  VELMORA_PROPERTY(bool, trim_from_start, false)
  VELMORA_PROPERTY(int, trim_track_index, 0)
  VELMORA_PROPERTY(int, trim_length, 0)
  VELMORA_PROPERTY(QColor, trim_color, QColor(0, 0, 0, 0))
  VELMORA_PROPERTY(qreal, trim_dx, 0.0)
  VELMORA_PROPERTY(bool, trim_released, false)
  VELMORA_PROPERTY(bool, marquee_active, false)
  VELMORA_PROPERTY(qreal, marquee_anchor_x, 0.0)
  VELMORA_PROPERTY(qreal, marquee_anchor_y, 0.0)
  VELMORA_PROPERTY(qreal, marquee_point_x, 0.0)
  VELMORA_PROPERTY(qreal, marquee_point_y, 0.0)
  VELMORA_PROPERTY(bool, scrubbing, false)
  VELMORA_PROPERTY(QString, track_drag_id, {})
  VELMORA_PROPERTY(qreal, track_drag_dy, 0.0)
  VELMORA_PROPERTY(int, track_drag_from, 0)

 public:
  static constexpr int kSlot = 24;
  using UiGlobal::UiGlobal;
};

class PreviewStore : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY_ANY(QImage, frame, {})
  VELMORA_PROPERTY_ANY(QImage, gesture_background, {})
  VELMORA_PROPERTY_ANY(QImage, gesture_sprite, {})
  VELMORA_PROPERTY_ANY(QImage, gesture_foreground, {})
  VELMORA_PROPERTY(bool, gesture_has_foreground, false)
  VELMORA_PROPERTY(bool, gesture_layers_ready, false)
  VELMORA_PROPERTY(float, view_zoom, 1.0F)
  VELMORA_PROPERTY(float, view_x, 0.0F)
  VELMORA_PROPERTY(float, view_y, 0.0F)
  // PreviewDragResolution: its record belongs to the preview's gesture code.
  VELMORA_PROPERTY(QVariant, override_transform, {})
  VELMORA_PROPERTY(bool, override_active, false)
  VELMORA_PROPERTY(QString, override_clip_id, {})
  VELMORA_PROPERTY(bool, commit_pending, false)
  VELMORA_PROPERTY(int, motion_selected_tick, -1)
  VELMORA_PROPERTY(int, motion_edit_kind, 0)
  VELMORA_PROPERTY(int, motion_edit_tick, -1)
  VELMORA_PROPERTY(float, motion_edit_out_x, 0.0F)
  VELMORA_PROPERTY(float, motion_edit_out_y, 0.0F)
  VELMORA_PROPERTY(float, motion_edit_in_x, 0.0F)
  VELMORA_PROPERTY(float, motion_edit_in_y, 0.0F)
  VELMORA_PROPERTY(float, motion_edit_value_x, 0.0F)
  VELMORA_PROPERTY(float, motion_edit_value_y, 0.0F)
  VELMORA_PROPERTY(bool, motion_mirror, true)
  VELMORA_CALLBACK2(void, viewport_changed, float, float)

 public:
  static constexpr int kSlot = 15;
  using UiGlobal::UiGlobal;
};

}  // namespace velmora::ui
