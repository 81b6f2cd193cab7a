#pragma once
// Where a dragged clip, a trimmed edge or a dropped item lands on the
// timeline: magnetic snapping to the nearest anchor, free-room tests, main
// track insertion and the trim range. Pure functions over the UI rows, asked on
// every pointer move; ticks are 32-bit in the rows and summed in 64 bits.

#include <cstdint>
#include <optional>
#include <string_view>

#include "projection/drag_records.hpp"
#include "projection/records.hpp"

namespace velmora::projection {

// Start of a clip row and its end (start + duration, saturating).
std::int64_t clip_row_start(const Clip& clip);
std::int64_t clip_row_end(const Clip& clip);

// Snaps a span (length 0 for a single edge) to the nearest of tick 0, the
// playhead, the markers and every other clip's start, end and beat ticks; the
// dragged clip (track_id, clip_id) never attracts itself.
SnapResult compute_drag_snap(const Sequence& sequence, std::string_view track_id, std::string_view clip_id,
                             std::int32_t start, std::int32_t length, std::int32_t threshold, std::int32_t playhead);

// Whether [start, start + length) overlaps no clip of the track; spans that
// only touch do not overlap.
bool span_is_free(const List<Clip>& clips, std::int32_t start, std::int32_t length,
                  std::optional<std::string_view> exclude = std::nullopt);

// Whether the first row flagged as main has this id.
bool is_main_track(const List<Track>& tracks, std::string_view track_id);

struct Insertion {
  std::int32_t insert_tick = 0;
  std::int32_t start = 0;
  bool unchanged = false;
  friend bool operator==(const Insertion&, const Insertion&) = default;
};

// Where a clip dropped at proposed_start goes among the main track's end to end
// clips; the excluded clip (the dragged one, when it sits on this track)
// leaves its old place.
Insertion resolve_insertion(const List<Clip>& clips, std::optional<std::string_view> exclude,
                            std::int32_t proposed_start);

ClipDragResolution resolve_clip_drag(const Sequence& sequence, std::string_view track_id, std::string_view clip_id,
                                     std::int32_t delta, std::int32_t target_row, std::int32_t playhead,
                                     std::int32_t threshold, bool magnet);

// How far a clip's edges may move on its track.
struct TrimContext {
  std::int32_t start = 0;
  std::int32_t duration = 0;
  std::int32_t head_room = 0;
  std::int32_t tail_room = 0;
  std::int32_t prev_end = 0;                // largest end of the clips ending at or before start
  std::int32_t next_start = kNoNextStart;  // smallest start of the clips starting at or after the end
  static constexpr std::int32_t kNoNextStart = 1073741823;
  friend bool operator==(const TrimContext&, const TrimContext&) = default;
};

// The first clip with the id on the first track with the track id.
std::optional<TrimContext> trim_context(const Sequence& sequence, std::string_view track_id, std::string_view clip_id);

ClipTrimResolution resolve_clip_trim(const Sequence& sequence, std::string_view track_id, std::string_view clip_id,
                                     bool start_edge, std::int32_t delta, std::int32_t playhead, std::int32_t threshold,
                                     bool linked, bool magnet);

LibraryDropResolution resolve_library_drop(const Sequence& sequence, TrackKind kind, std::int32_t length,
                                           std::int32_t start, std::int32_t target_row, std::int32_t playhead,
                                           std::int32_t threshold, bool magnet);

// The gapless cut on a video, text or sticker row nearest to the tick.
TransitionJunctionResolution resolve_transition_junction(const Sequence& sequence, std::int32_t tick, std::int32_t row,
                                                         std::int32_t threshold);

}  // namespace velmora::projection
