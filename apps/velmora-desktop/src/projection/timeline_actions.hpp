#pragma once
// The arithmetic behind the timeline's shared commands (transport, range,
// zoom, lane height, the playback clock's steps and the selection guards),
// free of the UI so the rules are tested on their own. Ticks are frames at the
// timeline rate in the UI's 32-bit ints; zoom is pixels per tick.

#include <cstdint>

namespace velmora::projection::timeline {

inline constexpr float kDefaultZoom = 3.0F;

// A 64-bit result in the UI's int range.
std::int32_t saturate_tick(std::int64_t value);

// In- and out-point of the play range; -1 is unset.
struct PlayRange {
  std::int32_t in = -1;
  std::int32_t out = -1;
  friend bool operator==(const PlayRange&, const PlayRange&) = default;
};

// An in-point is set and the out-point lies after it.
bool range_active(PlayRange range);
std::int32_t play_start_bound(PlayRange range);
std::int32_t play_end_bound(PlayRange range, std::int32_t sequence_end);
// The in-point at the playhead; an out-point not after it is dropped.
PlayRange with_range_in(PlayRange range, std::int32_t playhead);
// The out-point at the playhead (nothing at tick 0 or before); an in-point
// not before it is dropped.
PlayRange with_range_out(PlayRange range, std::int32_t playhead);

// The rate after a shuttle press: doubling up to 8 in the pressed direction
// while already playing that way, else 1 that way. `forward` is the button.
std::int32_t shuttle_rate(bool playing, std::int32_t rate, bool forward);

// The playhead moved by `frames`, kept within [0, sequence end].
std::int32_t stepped_playhead(std::int32_t playhead, std::int32_t frames, std::int32_t sequence_end);

// The logarithmic zoom scale: position 0..100 <-> zoom min..max.
float zoom_position(float zoom, float min_zoom, float max_zoom);
float zoom_at_position(float position, float min_zoom, float max_zoom);
// One zoom-in (+8) or zoom-out (-8) step along the scale, kept on it.
float zoom_stepped(float zoom, float step, float min_zoom, float max_zoom);
float clamp_zoom(float zoom, float min_zoom, float max_zoom);
// The tick `set_zoom` keeps in place: the playhead when it is on screen,
// else the tick under the middle of the viewport.
double zoom_anchor_tick(std::int32_t playhead, float zoom, double viewport_x, double viewport_width);
// The viewport offset that keeps `anchor` at its screen x after the zoom
// changes, never scrolled before tick 0.
double anchored_viewport_x(double viewport_x, double anchor, float zoom, float new_zoom);
// Zoom that fits `duration` ticks plus 5 % into `width` px; the default zoom
// when there is nothing to fit.
float fit_zoom(std::int32_t duration, double width, float min_zoom, float max_zoom);

// Lane height in px for a lane size: 45 compact, 80 large, 60 otherwise.
double lane_height(std::int32_t lane_size);

// Width of the scrollable content: the sequence plus a five-second tail.
float content_width(std::int32_t duration_frames, std::int32_t fps_num, std::int32_t fps_den, float pixels_per_frame);

// What one turn of the playback timer does.
struct ClockStep {
  enum class Kind : std::uint8_t {
    Restart,  // someone else moved the playhead: restart the clock there
    Advance,  // playhead := frame
    Loop,     // playhead := frame (the opposite bound), then restart
    Stop,     // playhead := frame (the bound reached), then ask to stop
  };
  Kind kind = Kind::Advance;
  std::int32_t frame = 0;
  friend bool operator==(const ClockStep&, const ClockStep&) = default;
};
struct ClockInput {
  std::int32_t playhead = 0;
  std::int32_t last_frame = 0;  // what the clock last wrote
  std::int32_t next_frame = 0;  // what the transport says now
  std::int32_t play_rate = 1;
  bool loop = false;
  std::int32_t start_bound = 0;
  std::int32_t end_bound = 0;
};
ClockStep playback_clock_step(const ClockInput& input);

// The primary clip may be split at the playhead: strictly inside it.
bool can_split_at(bool found, std::int32_t start, std::int32_t duration, std::int32_t playhead);

// A pruned selection is applied only when its size, focused clip or track
// differs (the ids themselves are compared by count).
bool selection_prune_changes(std::int64_t pruned_count, std::int64_t current_count, bool clip_differs,
                             bool track_differs);

}  // namespace velmora::projection::timeline
