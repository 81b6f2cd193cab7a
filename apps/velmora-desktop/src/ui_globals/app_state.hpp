#pragma once
// Which panes, dialogs, overlays and top-level views are shown, the drag and
// file-drop state, and the counter that hands the keyboard back to the
// window. A component opens something by setting its flag and closes it by
// clearing it; nothing here survives in a component.

#include <QtCore/QString>

#include "ui_globals/ui_global.hpp"

namespace velmora::ui {

class AppState : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(bool, agent_panel_open, true)
  VELMORA_PROPERTY(bool, canvas_dialog_open, false)
  VELMORA_PROPERTY(int, confirm_delete_clip_count, 0)
  VELMORA_PROPERTY(QString, confirm_delete_media_id, {})
  VELMORA_PROPERTY(QString, confirm_delete_media_name, {})
  VELMORA_PROPERTY(bool, confirm_delete_dialog_open, false)
  // The launch screen asks before a project is deleted for good.
  VELMORA_PROPERTY(QString, confirm_delete_project_name, {})
  VELMORA_PROPERTY(QString, confirm_delete_project_path, {})
  VELMORA_PROPERTY(bool, confirm_delete_project_dialog_open, false)
  VELMORA_PROPERTY(bool, export_dialog_open, false)
  VELMORA_PROPERTY(bool, frameless, false)
  VELMORA_PROPERTY(bool, inspector_panel_open, true)
  VELMORA_PROPERTY(bool, system_chrome, false)
  VELMORA_PROPERTY(bool, launch_screen_open, true)
  VELMORA_PROPERTY(bool, library_drag_active, false)
  VELMORA_PROPERTY(qreal, library_drag_x, 0)
  VELMORA_PROPERTY(qreal, library_drag_y, 0)
  VELMORA_PROPERTY(int, library_drag_frames, 0)
  VELMORA_PROPERTY(QString, library_drag_media_id, {})
  VELMORA_PROPERTY(qreal, library_drag_width, 0)
  // Track kinds are numbered as the project model numbers them: 0 is video.
  VELMORA_PROPERTY(int, library_drag_track_kind, 0)
  VELMORA_PROPERTY(QString, library_drag_key, {})
  VELMORA_PROPERTY(bool, library_ghost_hidden, false)
  VELMORA_PROPERTY(qreal, library_drag_grab_x, 0)
  VELMORA_PROPERTY(qreal, library_drag_grab_y, 0)
  VELMORA_PROPERTY(qreal, library_drag_height, 0)
  VELMORA_PROPERTY(bool, library_panel_open, true)
  VELMORA_PROPERTY(qreal, os_drop_x, -1)
  VELMORA_PROPERTY(qreal, os_drop_y, -1)
  VELMORA_PROPERTY(int, os_drop_file_count, 0)
  VELMORA_PROPERTY(bool, os_drop_active, false)
  VELMORA_PROPERTY(int, os_drop_track_kind, 0)
  VELMORA_PROPERTY(bool, os_drop_overlay_hidden, false)
  VELMORA_PROPERTY(bool, preview_maximized, false)
  VELMORA_PROPERTY(bool, relink_dialog_open, false)
  VELMORA_PROPERTY(bool, settings_open, false)
  VELMORA_PROPERTY(int, refocus_request, 0)
  VELMORA_PROPERTY(qreal, timeline_drop_x, 0)
  VELMORA_PROPERTY(qreal, timeline_drop_y, 0)
  VELMORA_PROPERTY(qreal, timeline_drop_width, 0)
  VELMORA_PROPERTY(bool, timeline_panel_open, true)
  VELMORA_PROPERTY(qreal, timeline_drop_height, 0)
  VELMORA_PROPERTY(qreal, timeline_origin_x, 0)
  VELMORA_PROPERTY(qreal, timeline_origin_y, 0)
  VELMORA_PROPERTY(qreal, timeline_lane_height, 0)
  VELMORA_PROPERTY(bool, transition_drag_active, false)
  VELMORA_PROPERTY(qreal, transition_drag_x, 0)
  VELMORA_PROPERTY(qreal, transition_drag_y, 0)
  VELMORA_PROPERTY(qreal, transition_drag_width, 0)
  VELMORA_PROPERTY(QString, transition_drag_key, {})
  VELMORA_PROPERTY(bool, transition_ghost_hidden, false)
  VELMORA_PROPERTY(qreal, transition_drag_grab_x, 0)
  VELMORA_PROPERTY(qreal, transition_drag_grab_y, 0)
  VELMORA_PROPERTY(qreal, transition_drag_height, 0)

 public:
  static constexpr int kSlot = 2;
  using UiGlobal::UiGlobal;

  // Adds one to the focus-return counter, staying at the largest int.
  Q_INVOKABLE void request_refocus();
};

}  // namespace velmora::ui
