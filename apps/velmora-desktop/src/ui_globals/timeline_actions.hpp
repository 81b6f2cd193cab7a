#pragma once
// The timeline's shared commands: transport, seeking, range, loop, zoom, lane
// height and the selection and edit commands. Every control that plays,
// seeks, zooms or edits calls these instead of touching the state itself;
// host code (the assistant) calls them directly.

#include <cstdint>
#include <functional>

#include "ui_globals/record_faces.hpp"
#include "ui_globals/ui_global.hpp"

namespace velmora::ui {

class EditorStore;
class TimelineStore;
class TimelineViewState;

class TimelineActions : public UiGlobal {
  Q_OBJECT
  VELMORA_PROPERTY(int, play_start_ms, 0)
  VELMORA_PROPERTY(int, play_start_frame, 0)
  VELMORA_PROPERTY(int, play_last_frame, 0)
  VELMORA_PROPERTY(int, play_next_frame, 0)
  VELMORA_PROPERTY(float, max_zoom, 40.0F)
  VELMORA_PROPERTY(float, min_zoom, 0.05F)
  VELMORA_PROPERTY(qreal, anchored_viewport_x, 0.0)
  VELMORA_PROPERTY(velmora::ui::SelectionUpdate, pruned_selection, {})

 public:
  static constexpr int kSlot = 27;
  explicit TimelineActions(GlobalHolder& holder);

  // The UI's monotonic animation clock in ms; tests hand in their own.
  using ClockMs = std::function<std::int64_t()>;
  void set_clock(ClockMs clock) { clock_ = std::move(clock); }

  Q_INVOKABLE int sequence_end_tick() const;
  Q_INVOKABLE int play_start_bound() const;
  Q_INVOKABLE int play_end_bound() const;
  Q_INVOKABLE bool range_active() const;
  Q_INVOKABLE void set_range_in();
  Q_INVOKABLE void set_range_out();
  Q_INVOKABLE void clear_range();
  Q_INVOKABLE void toggle_loop();
  Q_INVOKABLE void play();
  Q_INVOKABLE void pause();
  Q_INVOKABLE void toggle_play();
  Q_INVOKABLE void shuttle_forward();
  Q_INVOKABLE void shuttle_reverse();
  Q_INVOKABLE void start_clock();
  Q_INVOKABLE void seek_start();
  Q_INVOKABLE void seek_end();
  Q_INVOKABLE void step_playhead(int frames);
  Q_INVOKABLE void zoom_in();
  Q_INVOKABLE void zoom_out();
  Q_INVOKABLE void set_zoom(float zoom);
  Q_INVOKABLE void set_zoom_anchored(float zoom, float anchor_tick);
  Q_INVOKABLE void zoom_to_fit();
  Q_INVOKABLE qreal track_lane_height() const;
  // One turn of the window's 8 ms playback timer (it runs while playing).
  Q_INVOKABLE void playback_timer_tick();

  Q_INVOKABLE bool has_selection() const;
  Q_INVOKABLE velmora::ui::SelectedClipInfo selected_clip() const;
  Q_INVOKABLE bool selection_has_link() const;
  Q_INVOKABLE bool can_split() const;
  Q_INVOKABLE void copy_selected();
  Q_INVOKABLE void paste_at_playhead();
  Q_INVOKABLE void duplicate_selected();
  Q_INVOKABLE void delete_selected();
  Q_INVOKABLE void split_at_playhead();
  Q_INVOKABLE void extract_audio_selected();
  Q_INVOKABLE void unlink_selected();
  Q_INVOKABLE void add_marker_at_playhead();
  Q_INVOKABLE void set_marker(const QString& marker_id, int tick, const QString& label, const QString& color);
  Q_INVOKABLE void undo();
  Q_INVOKABLE void redo();
  Q_INVOKABLE void clear_selection();
  Q_INVOKABLE void prune_selection();

 private:
  [[nodiscard]] EditorStore& editor() const;
  [[nodiscard]] TimelineStore& store() const;
  [[nodiscard]] TimelineViewState& view() const;
  [[nodiscard]] int now_ms() const;

  ClockMs clock_;
};

}  // namespace velmora::ui
