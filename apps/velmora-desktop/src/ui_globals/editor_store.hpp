#pragma once
// The open project as the UI sees it, the project list, and the editing and
// session callbacks.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "ui_globals/record_faces.hpp"
#include "ui_globals/ui_global.hpp"

namespace velmora::ui {

// One publication of the project, made off the UI thread and swapped in whole.
struct ProjectRecords {
  Project project;
  int missing_media_count = 0;
  bool can_undo = false;
  bool can_redo = false;
  bool project_dirty = false;
  bool has_project_file = false;
  QString project_name;
  QString project_file_path;
};

// The project the editor store shows before the first publication.
const Project& initial_project();

class EditorStore : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(bool, can_redo, false)
  VELMORA_PROPERTY(bool, can_undo, false)
  VELMORA_PROPERTY(int, keyframe_commit_epoch, 0)
  VELMORA_PROPERTY(int, missing_media_count, 0)
  VELMORA_PROPERTY_ANY(velmora::ui::Project, project, initial_project())
  VELMORA_PROPERTY(bool, project_dirty, false)
  VELMORA_PROPERTY(QString, project_name, {})
  VELMORA_PROPERTY(QString, project_file_path, {})
  VELMORA_PROPERTY(bool, has_project_file, false)
  VELMORA_PROPERTY(int, projection_epoch, 0)
  VELMORA_LIST(projects)
  VELMORA_PROPERTY(int, session_epoch, 0)
  VELMORA_PROPERTY(QString, session_error, {})
  VELMORA_CALLBACK1(void, on_clip_audio_extracted, const QString&)
  VELMORA_CALLBACK5(void, on_clip_dropped, const QString&, const QString&, int, int, bool)
  VELMORA_CALLBACK5(void, on_clip_moved, const QString&, const QString&, int, int, bool)
  VELMORA_CALLBACK1(void, on_clip_reversed, const QString&)
  VELMORA_CALLBACK2(void, on_clip_split, const QString&, int)
  VELMORA_CALLBACK10(void, on_clip_transform_committed, const QString&, float, float, float, float, float, float, float,
                     float, int)
  VELMORA_CALLBACK3(void, on_clip_trimmed, const QString&, int, int)
  VELMORA_CALLBACK1(void, on_clips_copied, const QStringList&)
  VELMORA_CALLBACK1(void, on_clips_deleted, const QStringList&)
  VELMORA_CALLBACK1(void, on_clips_duplicated, const QStringList&)
  VELMORA_CALLBACK1(void, on_clips_ripple_deleted, const QStringList&)
  VELMORA_CALLBACK1(void, on_clips_unlinked, const QStringList&)
  VELMORA_CALLBACK1(void, on_delete_project_requested, const QString&)
  VELMORA_CALLBACK5(void, on_generated_dropped, const QString&, const QString&, int, int, int)
  // [ClipMove]
  VELMORA_CALLBACK1(void, on_group_moved, const QVariantList&)
  VELMORA_CALLBACK1(void, on_hover_preview, int)
  VELMORA_CALLBACK0(void, on_hover_preview_ended)
  VELMORA_CALLBACK0(void, on_import_clicked)
  VELMORA_CALLBACK1(void, on_linkage_changed, bool)
  VELMORA_CALLBACK1(void, on_main_magnet_changed, bool)
  VELMORA_CALLBACK2(void, on_media_deleted, const QString&, bool)
  VELMORA_CALLBACK0(void, on_new_requested)
  VELMORA_CALLBACK1(void, on_open_project_requested, const QString&)
  VELMORA_CALLBACK0(void, on_open_requested)
  VELMORA_CALLBACK1(void, on_paste_at, int)
  VELMORA_CALLBACK1(void, on_playhead_changed, int)
  VELMORA_CALLBACK0(void, on_preview_gesture_abandoned)
  VELMORA_CALLBACK2(void, on_preview_gesture_started, const QString&, int)
  VELMORA_CALLBACK1(void, on_preview_override_cleared, int)
  VELMORA_CALLBACK10(void, on_preview_transform_overridden, const QString&, float, float, float, float, float, float,
                     float, float, int)
  VELMORA_CALLBACK0(void, on_redo)
  VELMORA_CALLBACK0(void, on_relink_folder_requested)
  VELMORA_CALLBACK1(void, on_relink_media_requested, const QString&)
  VELMORA_CALLBACK1(void, on_rename_project, const QString&)
  VELMORA_CALLBACK1(void, on_save_requested, bool)
  VELMORA_CALLBACK3(void, on_track_flag_toggled, const QString&, const QString&, bool)
  VELMORA_CALLBACK2(void, on_track_moved, const QString&, int)
  VELMORA_CALLBACK1(void, on_track_removed, const QString&)
  VELMORA_CALLBACK2(void, on_track_renamed, const QString&, const QString&)
  VELMORA_CALLBACK0(void, on_undo)

 public:
  static constexpr int kSlot = 7;
  using UiGlobal::UiGlobal;

  // Swaps in a publication; the projection counter goes up by one and stops
  // at the largest int.
  void apply_projection(const ProjectRecords& records);
};

}  // namespace velmora::ui
