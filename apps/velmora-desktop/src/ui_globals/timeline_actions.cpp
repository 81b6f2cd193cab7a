#include "ui_globals/timeline_actions.hpp"

#include <QtCore/QElapsedTimer>

#include "projection/timeline_actions.hpp"
#include "ui_globals/backend_globals.hpp"
#include "ui_globals/catalogue_globals.hpp"
#include "ui_globals/editor_store.hpp"
#include "ui_globals/holder.hpp"
#include "ui_globals/view_globals.hpp"

namespace velmora::ui {

namespace tl = projection::timeline;

namespace {

constexpr float kZoomStep = 8.0F;

tl::PlayRange play_range_of(const TimelineStore& store) { return {store.get_range_in(), store.get_range_out()}; }

}  // namespace

TimelineActions::TimelineActions(GlobalHolder& holder) : UiGlobal(holder) {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  clock_ = [timer] { return static_cast<std::int64_t>(timer->elapsed()); };
}

EditorStore& TimelineActions::editor() const { return holder().get<EditorStore>(); }
TimelineStore& TimelineActions::store() const { return holder().get<TimelineStore>(); }
TimelineViewState& TimelineActions::view() const { return holder().get<TimelineViewState>(); }

int TimelineActions::now_ms() const { return tl::saturate_tick(clock_ ? clock_() : 0); }

int TimelineActions::sequence_end_tick() const {
  const RationalTime duration = holder().get<TimelineLib>().sequence_duration(editor().get_project().sequence);
  return std::max(duration.value, 0);
}

int TimelineActions::play_start_bound() const { return tl::play_start_bound(play_range_of(store())); }

int TimelineActions::play_end_bound() const { return tl::play_end_bound(play_range_of(store()), sequence_end_tick()); }

bool TimelineActions::range_active() const { return tl::range_active(play_range_of(store())); }

void TimelineActions::set_range_in() {
  const tl::PlayRange range = tl::with_range_in(play_range_of(store()), store().get_playhead());
  store().set_range_in(range.in);
  store().set_range_out(range.out);
}

void TimelineActions::set_range_out() {
  const tl::PlayRange range = tl::with_range_out(play_range_of(store()), store().get_playhead());
  store().set_range_out(range.out);
  store().set_range_in(range.in);
}

void TimelineActions::clear_range() {
  store().set_range_in(-1);
  store().set_range_out(-1);
}

void TimelineActions::toggle_loop() { store().set_loop_enabled(!store().get_loop_enabled()); }

void TimelineActions::play() {
  if (sequence_end_tick() == 0) return;
  store().set_play_rate(1);
  store().set_play_rate_den(1);
  const int playhead = store().get_playhead();
  const int start = play_start_bound();
  if (playhead >= play_end_bound() || playhead < start) store().set_playhead(start);
  start_clock();
}

void TimelineActions::pause() {
  store().set_playing(false);
  holder().get<TransportBackend>().transport_pause();
}

void TimelineActions::toggle_play() {
  if (store().get_playing()) {
    pause();
  } else {
    play();
  }
}

void TimelineActions::shuttle_forward() {
  if (sequence_end_tick() == 0) return;
  store().set_play_rate(tl::shuttle_rate(store().get_playing(), store().get_play_rate(), true));
  store().set_play_rate_den(1);
  if (store().get_playhead() >= play_end_bound()) store().set_playhead(play_start_bound());
  start_clock();
}

void TimelineActions::shuttle_reverse() {
  if (sequence_end_tick() == 0) return;
  store().set_play_rate(tl::shuttle_rate(store().get_playing(), store().get_play_rate(), false));
  store().set_play_rate_den(1);
  if (store().get_playhead() <= play_start_bound()) store().set_playhead(play_end_bound());
  start_clock();
}

void TimelineActions::start_clock() {
  const int playhead = store().get_playhead();
  set_play_start_frame(playhead);
  set_play_start_ms(now_ms());
  set_play_last_frame(playhead);
  store().set_playing(true);
  holder().get<TransportBackend>().transport_play(playhead, store().get_play_rate(), store().get_play_rate_den());
}

void TimelineActions::seek_start() { store().set_playhead(0); }

void TimelineActions::seek_end() { store().set_playhead(sequence_end_tick()); }

void TimelineActions::step_playhead(int frames) {
  store().set_playhead(tl::stepped_playhead(store().get_playhead(), frames, sequence_end_tick()));
}

void TimelineActions::zoom_in() {
  set_zoom(tl::zoom_stepped(store().get_zoom(), kZoomStep, get_min_zoom(), get_max_zoom()));
}

void TimelineActions::zoom_out() {
  set_zoom(tl::zoom_stepped(store().get_zoom(), -kZoomStep, get_min_zoom(), get_max_zoom()));
}

void TimelineActions::set_zoom(float zoom) {
  const double anchor = tl::zoom_anchor_tick(store().get_playhead(), store().get_zoom(), view().get_viewport_x(),
                                             view().get_viewport_width());
  set_zoom_anchored(zoom, static_cast<float>(anchor));
}

void TimelineActions::set_zoom_anchored(float zoom, float anchor_tick) {
  const float clamped = tl::clamp_zoom(zoom, get_min_zoom(), get_max_zoom());
  set_anchored_viewport_x(tl::anchored_viewport_x(view().get_viewport_x(), anchor_tick, store().get_zoom(), clamped));
  store().set_zoom(clamped);
  view().set_viewport_x(get_anchored_viewport_x());
}

void TimelineActions::zoom_to_fit() {
  const RationalTime duration = holder().get<TimelineLib>().sequence_duration(editor().get_project().sequence);
  store().set_zoom(tl::fit_zoom(duration.value, view().get_viewport_width(), get_min_zoom(), get_max_zoom()));
  view().set_viewport_x(0.0);
}

qreal TimelineActions::track_lane_height() const { return tl::lane_height(store().get_lane_size()); }

void TimelineActions::playback_timer_tick() {
  if (store().get_playhead() != get_play_last_frame()) {
    start_clock();
    return;
  }
  const FrameRate& rate = editor().get_project().sequence.frame_rate;
  set_play_next_frame(
      holder().get<TransportBackend>().playback_tick(get_play_start_frame(), get_play_start_ms(), now_ms(), rate.num,
                                                     rate.den, store().get_play_rate(), store().get_play_rate_den()));
  const tl::ClockStep step = tl::playback_clock_step({.playhead = store().get_playhead(),
                                                      .last_frame = get_play_last_frame(),
                                                      .next_frame = get_play_next_frame(),
                                                      .play_rate = store().get_play_rate(),
                                                      .loop = store().get_loop_enabled(),
                                                      .start_bound = play_start_bound(),
                                                      .end_bound = play_end_bound()});
  switch (step.kind) {
    case tl::ClockStep::Kind::Restart: start_clock(); break;
    case tl::ClockStep::Kind::Loop:
      store().set_playhead(step.frame);
      start_clock();
      break;
    case tl::ClockStep::Kind::Stop:
      store().set_playhead(step.frame);
      set_play_last_frame(step.frame);
      holder().get<TransportBackend>().request_stop();
      break;
    case tl::ClockStep::Kind::Advance:
      store().set_playhead(step.frame);
      set_play_last_frame(step.frame);
      break;
  }
}

bool TimelineActions::has_selection() const { return !store().get_selected_clip_id().isEmpty(); }

SelectedClipInfo TimelineActions::selected_clip() const {
  return holder().get<InspectorBackend>().resolve_selection(
      editor().get_project().sequence, store().get_selected_track_id(), store().get_selected_clip_id());
}

bool TimelineActions::selection_has_link() const {
  return holder().get<SelectionBackend>().has_link(editor().get_project().sequence, store().get_selected_ids());
}

bool TimelineActions::can_split() const {
  const int playhead = store().get_playhead();
  const SelectedClipInfo info = selected_clip();
  return tl::can_split_at(info.found, info.clip.timeline_start.value, info.clip.span.duration.value, playhead);
}

void TimelineActions::copy_selected() {
  if (has_selection()) editor().on_clips_copied(store().get_selected_ids());
}

void TimelineActions::paste_at_playhead() { editor().on_paste_at(store().get_playhead()); }

void TimelineActions::duplicate_selected() {
  if (has_selection()) editor().on_clips_duplicated(store().get_selected_ids());
}

void TimelineActions::delete_selected() {
  if (!has_selection()) return;
  editor().on_clips_deleted(store().get_selected_ids());
  clear_selection();
}

void TimelineActions::split_at_playhead() {
  if (can_split()) editor().on_clip_split(store().get_selected_clip_id(), store().get_playhead());
}

void TimelineActions::extract_audio_selected() {
  const SelectedClipInfo info = selected_clip();
  if (!info.found || info.track_kind != static_cast<int>(projection::TrackKind::Video) ||
      !info.clip.capabilities.extract_audio) {
    return;
  }
  editor().on_clip_audio_extracted(store().get_selected_clip_id());
}

void TimelineActions::unlink_selected() {
  if (selection_has_link()) editor().on_clips_unlinked(store().get_selected_ids());
}

void TimelineActions::add_marker_at_playhead() {
  store().on_marker_added(store().get_playhead(), QString(), QString());
}

void TimelineActions::set_marker(const QString& marker_id, int tick, const QString& label, const QString& color) {
  if (marker_id.isEmpty()) return;
  store().on_marker_set(marker_id, tick, label, color);
}

void TimelineActions::undo() { editor().on_undo(); }

void TimelineActions::redo() { editor().on_redo(); }

void TimelineActions::clear_selection() {
  store().set_selected_track_id(QString());
  store().set_selected_clip_id(QString());
  store().set_selected_ids(QStringList());
}

void TimelineActions::prune_selection() {
  if (store().get_selected_clip_id().isEmpty() && store().get_selected_ids().isEmpty()) return;
  set_pruned_selection(holder().get<SelectionBackend>().prune(
      editor().get_project().sequence, store().get_selected_ids(), store().get_selected_clip_id()));
  const SelectionUpdate& pruned = get_pruned_selection();
  if (tl::selection_prune_changes(pruned.ids.size(), store().get_selected_ids().size(),
                                  pruned.clip_id != store().get_selected_clip_id(),
                                  pruned.track_id != store().get_selected_track_id())) {
    store().apply_selection(pruned);
  }
}

}  // namespace velmora::ui
