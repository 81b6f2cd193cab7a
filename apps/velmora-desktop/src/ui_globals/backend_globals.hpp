#pragma once
// The back ends whose callbacks take or return the project's records: the
// timeline's drags and selection, the preview's gestures, the inspector, the
// keyframe strip and the graph editor.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include "ui_globals/record_faces.hpp"
#include "ui_globals/trim_resolution.hpp"
#include "ui_globals/ui_global.hpp"

// Records of the drag, preview and inspector gestures that their own code
// defines travel as QVariant here (ClipDragResolution, PreviewView, ClipAdjust
// and the like); the project's records as their faces.
namespace velmora::ui {

class DragBackend : public UiGlobal {
  Q_OBJECT
  // [GroupGhost]
  VELMORA_CALLBACK2(QVariantList, group_floaters, const velmora::ui::Sequence&, const QStringList&)
  // ClipDragResolution
  VELMORA_CALLBACK8(QVariant, resolve_clip_drag, const velmora::ui::Sequence&, const QString&, const QString&, int, int,
                    int, int, bool)
  VELMORA_CALLBACK9(velmora::ui::ClipTrimResolution, resolve_clip_trim, const velmora::ui::Sequence&, const QString&,
                    const QString&, bool, int, int, int, bool, bool)
  // GroupDragResolution
  VELMORA_CALLBACK8(QVariant, resolve_group_drag, const velmora::ui::Sequence&, const QStringList&, const QString&,
                    const QString&, int, int, int, int)
  // LibraryDropResolution
  VELMORA_CALLBACK8(QVariant, resolve_library_drop, const velmora::ui::Sequence&, int, int, int, int, int, int, bool)
  // TransitionJunctionResolution
  VELMORA_CALLBACK4(QVariant, resolve_transition_junction, const velmora::ui::Sequence&, int, int, int)
  // SnapResult
  VELMORA_CALLBACK7(QVariant, snap_clip_start, const velmora::ui::Sequence&, const QString&, const QString&, int, int,
                    int, int)

 public:
  static constexpr int kSlot = 6;
  using UiGlobal::UiGlobal;
  Q_INVOKABLE velmora::ui::ClipTrimResolution invalid_trim() const { return ClipTrimResolution::invalid(); }
};

class GraphBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(bool, visible, false)
  VELMORA_PROPERTY(int, selected_tick, -1)
  VELMORA_PROPERTY(QStringList, channel_labels, {})
  VELMORA_LIST(channels)
  VELMORA_LIST(dots)
  VELMORA_PROPERTY(QString, channel_key, {})
  VELMORA_PROPERTY(int, channel_index, 0)
  VELMORA_PROPERTY(int, channel_component, 0)
  VELMORA_PROPERTY(QString, curve_path, {})
  VELMORA_PROPERTY(float, grid_top_y, 0.0F)
  VELMORA_PROPERTY(float, grid_mid_y, 0.0F)
  VELMORA_PROPERTY(float, grid_bottom_y, 0.0F)
  VELMORA_PROPERTY(QString, grid_top_label, {})
  VELMORA_PROPERTY(QString, grid_mid_label, {})
  VELMORA_PROPERTY(QString, grid_bottom_label, {})
  VELMORA_PROPERTY(float, playhead_x, 0.0F)
  VELMORA_PROPERTY(bool, playhead_in_range, false)
  VELMORA_PROPERTY(bool, segment_selected, false)
  VELMORA_PROPERTY(bool, handles_visible, false)
  VELMORA_PROPERTY(QString, handle_out_path, {})
  VELMORA_PROPERTY(QString, handle_in_path, {})
  VELMORA_PROPERTY(float, handle_out_x, 0.0F)
  VELMORA_PROPERTY(float, handle_out_y, 0.0F)
  VELMORA_PROPERTY(float, handle_in_x, 0.0F)
  VELMORA_PROPERTY(float, handle_in_y, 0.0F)
  VELMORA_PROPERTY(float, plot_width, 0.0F)
  VELMORA_PROPERTY(float, plot_height, 0.0F)
  VELMORA_CALLBACK1(void, apply_preset, int)
  VELMORA_CALLBACK1(void, delete_dot, int)
  VELMORA_CALLBACK1(void, drag_begin, int)
  VELMORA_CALLBACK1(void, drag_end, bool)
  VELMORA_CALLBACK2(void, drag_move, float, float)
  VELMORA_CALLBACK1(void, handle_drag_begin, int)
  VELMORA_CALLBACK1(void, handle_drag_end, bool)
  VELMORA_CALLBACK2(void, handle_drag_move, float, float)
  VELMORA_CALLBACK2(void, insert_at, float, float)
  VELMORA_CALLBACK5(void, refresh, const velmora::ui::Sequence&, const QString&, int, float, float)
  VELMORA_CALLBACK1(void, select_dot, int)
  VELMORA_CALLBACK2(void, set_channel, const QString&, int)
  VELMORA_CALLBACK0(void, toggle_visible)

 public:
  static constexpr int kSlot = 10;
  using UiGlobal::UiGlobal;
};

class InspectorBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_LIST(in_animations)
  VELMORA_LIST(out_animations)
  VELMORA_LIST(combo_animations)
  VELMORA_LIST(text_in_animations)
  VELMORA_LIST(text_out_animations)
  VELMORA_LIST(text_combo_animations)
  VELMORA_LIST(blend_modes)
  VELMORA_LIST(transitions)
  VELMORA_LIST(mask_kinds)
  VELMORA_LIST(filters)
  VELMORA_PROPERTY(QStringList, font_families, {})
  VELMORA_LIST(luts)
  VELMORA_PROPERTY(QString, lut_message, {})
  VELMORA_PROPERTY(QString, lut_state, QStringLiteral("idle"))
  VELMORA_CALLBACK2(bool, can_duck_under_voice, const velmora::ui::Sequence&, const QString&)
  VELMORA_CALLBACK1(void, clear_beats, const QString&)
  VELMORA_CALLBACK1(void, clear_clip_styles, int)
  VELMORA_CALLBACK1(void, clear_shape_generator, int)
  VELMORA_CALLBACK1(void, clear_text_generator, int)
  VELMORA_CALLBACK8(velmora::ui::CompensatedPosition, compensate_anchor_position, const velmora::ui::Clip&,
                    const velmora::ui::Sequence&, int, float, float, float, float, float)
  VELMORA_CALLBACK1(void, detect_beats, const QString&)
  VELMORA_CALLBACK1(void, duck_under_voice, const QString&)
  VELMORA_CALLBACK2(QStringList, filter_fonts, const QString&, const QStringList&)
  VELMORA_CALLBACK3(void, fit_clip, const QString&, bool, int)
  VELMORA_CALLBACK1(void, pick_clip_lut, const QString&)
  // The fourth argument is a ClipAdjust.
  VELMORA_CALLBACK5(void, preview_clip_look, const QString&, const QString&, float, const QVariant&, int)
  VELMORA_CALLBACK4(void, preview_clip_style, const QString&, const QString&, float, int)
  VELMORA_CALLBACK7(void, preview_clip_style_color, const QString&, const QString&, int, int, int, int, int)
  VELMORA_CALLBACK4(void, preview_shape_generator, const QString&, float, float, int)
  VELMORA_CALLBACK4(void, preview_text_generator, const QString&, const QString&, const velmora::ui::TextClipStyle&,
                    int)
  VELMORA_CALLBACK0(void, refresh_luts)
  VELMORA_CALLBACK3(void, remove_param_keyframe, const QString&, const QString&, int)
  VELMORA_CALLBACK3(velmora::ui::SelectedClipInfo, resolve_selection, const velmora::ui::Sequence&, const QString&,
                    const QString&)
  VELMORA_CALLBACK2(velmora::ui::AudioSample, sample_audio, const velmora::ui::Clip&, int)
  VELMORA_CALLBACK3(velmora::ui::ScalarParamSample, sample_scalar_param, const velmora::ui::Clip&, const QString&, int)
  VELMORA_CALLBACK2(velmora::ui::TransformSample, sample_transform, const velmora::ui::Clip&, int)
  VELMORA_CALLBACK2(void, set_clip_adjust, const QString&, const QVariant&)
  VELMORA_CALLBACK6(void, set_clip_animation, const QString&, const QString&, const QString&, float, float, float)
  VELMORA_CALLBACK4(void, set_clip_audio, const QString&, float, float, float)
  VELMORA_CALLBACK2(void, set_clip_blend_mode, const QString&, const QString&)
  VELMORA_CALLBACK4(void, set_clip_chroma_color, const QString&, int, int, int)
  VELMORA_CALLBACK8(void, set_clip_crop, const QString&, float, float, float, float, bool, bool, int)
  VELMORA_CALLBACK3(void, set_clip_fades, const QString&, float, float)
  VELMORA_CALLBACK3(void, set_clip_filter, const QString&, const QString&, float)
  VELMORA_CALLBACK3(void, set_clip_lut, const QString&, const QString&, float)
  VELMORA_CALLBACK2(void, set_clip_mask_invert, const QString&, bool)
  VELMORA_CALLBACK2(void, set_clip_mask_kind, const QString&, const QString&)
  VELMORA_CALLBACK4(void, set_clip_motion_blur, const QString&, bool, float, int)
  VELMORA_CALLBACK2(void, set_clip_pitch, const QString&, bool)
  VELMORA_CALLBACK4(void, set_clip_speed, const QString&, int, int, bool)
  VELMORA_CALLBACK6(void, set_clip_style_color, const QString&, const QString&, int, int, int, int)
  VELMORA_CALLBACK2(void, set_denoise, const QString&, bool)
  VELMORA_CALLBACK4(void, set_param_constant, const QString&, const QString&, float, float)
  VELMORA_CALLBACK6(void, set_param_keyframe, const QString&, const QString&, int, float, float, int)
  VELMORA_CALLBACK3(void, set_shape_generator, const QString&, float, float)
  VELMORA_CALLBACK2(void, set_speed_curve, const QString&, const QString&)
  VELMORA_CALLBACK3(void, set_speed_curve_point, const QString&, int, float)
  VELMORA_CALLBACK4(void, set_text_generator, const QString&, const QString&, const QString&,
                    const velmora::ui::TextClipStyle&)
  VELMORA_CALLBACK2(void, toggle_clip_chroma, const QString&, bool)
  VELMORA_CALLBACK3(void, toggle_clip_style, const QString&, const QString&, bool)

 public:
  static constexpr int kSlot = 11;
  using UiGlobal::UiGlobal;

  // QML cannot make a value type from an object literal: it hands the fields
  // over as a map, unknown keys are ignored and missing ones keep defaults.
  Q_INVOKABLE velmora::ui::TextClipStyle make_text_clip_style(const QVariantMap& fields) const;
};

class KeyframeBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_CALLBACK1(QList<int>, ticks, const velmora::ui::Clip&)
  VELMORA_CALLBACK3(void, retime, const QString&, int, int)
  VELMORA_CALLBACK2(void, remove_at, const QString&, int)

 public:
  static constexpr int kSlot = 12;
  using UiGlobal::UiGlobal;
};

class PreviewBackend : public UiGlobal {
  Q_OBJECT
  // Results: PreviewView, PreviewHit, MotionPath, PreviewDragResolution,
  // MotionPathDragResolution, PreviewSelectionBox, PreviewSpritePlacement.
  VELMORA_CALLBACK7(QVariant, clamp_view, float, float, float, float, float, float, float)
  VELMORA_CALLBACK9(QVariant, hit_test, const velmora::ui::Sequence&, int, float, float, float, float, float, float,
                    float)
  VELMORA_CALLBACK13(QVariant, motion_path, const velmora::ui::Sequence&, const QString&, float, float, float, float,
                     float, int, int, int, float, float, bool)
  VELMORA_CALLBACK4(void, motion_path_commit_keyframe, const QString&, int, float, float)
  VELMORA_CALLBACK6(void, motion_path_commit_tangents, const QString&, int, float, float, float, float)
  VELMORA_CALLBACK1(void, motion_path_select_keyframe, int)
  VELMORA_CALLBACK5(QVariant, nudge, const velmora::ui::Sequence&, const QString&, int, float, float)
  VELMORA_CALLBACK9(QVariant, pan_view, float, float, float, float, float, float, float, float, float)
  VELMORA_CALLBACK12(QVariant, resolve_anchor, const velmora::ui::Sequence&, const QString&, int, float, float, float,
                     float, float, float, float, float, float)
  VELMORA_CALLBACK13(QVariant, resolve_drag, const velmora::ui::Sequence&, const QString&, int, float, float, float,
                     float, float, float, float, float, float, float)
  VELMORA_CALLBACK12(QVariant, resolve_motion_path_drag, const velmora::ui::Sequence&, const QString&, int, float,
                     float, float, float, float, float, float, int, int)
  VELMORA_CALLBACK13(QVariant, resolve_rotate, const velmora::ui::Sequence&, const QString&, int, float, float, float,
                     float, float, float, float, float, float, float)
  VELMORA_CALLBACK12(QVariant, resolve_scale, const velmora::ui::Sequence&, const QString&, int, float, float, float,
                     float, float, float, float, float, float)
  VELMORA_CALLBACK10(bool, selected_contains, const velmora::ui::Sequence&, const QString&, int, float, float, float,
                     float, float, float, float)
  VELMORA_CALLBACK10(QVariant, selection_box, const velmora::ui::Sequence&, const QString&, int, float, float, float,
                     float, float, bool, const QVariant&)
  VELMORA_CALLBACK10(QVariant, sprite_placement, const velmora::ui::Sequence&, const QString&, int, float, float, float,
                     float, float, bool, const QVariant&)
  VELMORA_CALLBACK10(QVariant, zoom_to, float, float, float, float, float, float, float, float, float, float)

 public:
  static constexpr int kSlot = 14;
  using UiGlobal::UiGlobal;
};

class SelectionBackend : public UiGlobal {
  Q_OBJECT
  VELMORA_CALLBACK2(bool, contains, const QStringList&, const QString&)
  VELMORA_CALLBACK2(bool, has_link, const velmora::ui::Sequence&, const QStringList&)
  VELMORA_CALLBACK3(velmora::ui::SelectionUpdate, prune, const velmora::ui::Sequence&, const QStringList&,
                    const QString&)
  VELMORA_CALLBACK6(velmora::ui::SelectionUpdate, resolve_marquee, const velmora::ui::Sequence&, int, int, float, float,
                    bool)
  VELMORA_CALLBACK4(velmora::ui::SelectionUpdate, select_clip, const velmora::ui::Sequence&, const QString&,
                    const QString&, bool)
  VELMORA_CALLBACK5(velmora::ui::SelectionUpdate, toggle_clip, const velmora::ui::Sequence&, const QStringList&,
                    const QString&, const QString&, bool)

 public:
  static constexpr int kSlot = 17;
  using UiGlobal::UiGlobal;
  // A selection result built in QML (a value type cannot come from a literal).
  Q_INVOKABLE velmora::ui::SelectionUpdate make_selection_update(const QString& clip_id, const QString& track_id,
                                                                 const QStringList& ids) const {
    return SelectionUpdate{clip_id, track_id, ids};
  }
};

class TimelineLib : public UiGlobal {
  Q_OBJECT
  VELMORA_CALLBACK4(QString, format_timecode, int, int, int, bool)
  VELMORA_CALLBACK1(velmora::ui::RationalTime, sequence_duration, const velmora::ui::Sequence&)

 public:
  static constexpr int kSlot = 26;
  using UiGlobal::UiGlobal;

  // Width of the scrollable timeline content: the sequence plus five seconds.
  Q_INVOKABLE float calc_viewport_width(const velmora::ui::Sequence& sequence, float pixels_per_frame);
};

}  // namespace velmora::ui
