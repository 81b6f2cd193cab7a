#pragma once
// One lane of the timeline: clips of one kind of content, kept by id, the
// header flags and the transitions on the cuts between its clips.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "velmora/core/time.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/kinds.hpp"
#include "velmora/models/transition.hpp"

namespace velmora::models {

// One clip moved by its own `delta` (Project::shift_clips_by).
struct ClipShift {
  ClipId clip;
  core::RationalTime delta;
  friend bool operator==(const ClipShift&, const ClipShift&) = default;
};

// What a track of each kind may hold is `accepts_content(TrackKind, const
// ClipSource&)` in clip.hpp.

struct Track {
  TrackId id;
  TrackKind kind = TrackKind::Video;
  std::string name;
  bool enabled = true;
  bool muted = false;
  bool locked = false;
  bool pinned = false;
  bool main = false;  // the timeline's main track; only the timeline sets it
  bool duck_source = false;
  // Each clip under its own id. Changed only through the timeline and the
  // project, which keep the clip index in step.
  std::unordered_map<ClipId, Clip> clips;
  // On the cuts between abutting clips, at most one per left clip, in
  // insertion order.
  std::vector<Transition> transitions;

  // An empty, enabled track with the given id.
  static Track make(TrackId id, TrackKind kind, std::string name);
  // The same with a fresh id; fails only when the id counter is exhausted.
  static std::expected<Track, ModelError> create(TrackKind kind, std::string name);

  [[nodiscard]] const Clip* clip(ClipId id) const;
  [[nodiscard]] Clip* clip_mut(ClipId id);

  // Every clip by (start tick, id) ascending; sorted anew on each call.
  [[nodiscard]] std::vector<const Clip*> clips_ordered() const;

  // The clip covering `time`'s tick ([start, start + duration)), or nullptr.
  // A clip met first with a start rate other than `time`'s gives
  // RateMismatch (expected: `time`'s rate).
  [[nodiscard]] std::expected<const Clip*, ModelError> clip_at(core::RationalTime time) const;

  // The largest clip end in ticks, 0 without clips; saturates rather than wraps.
  [[nodiscard]] std::int64_t content_end() const;

  // Whether `range` would intersect a clip other than `ignore`. Empty ranges
  // and empty clips intersect nothing, but every visited clip must share the
  // range's start rate (else RateMismatch, expected: the range's rate).
  [[nodiscard]] std::expected<bool, ModelError> has_overlap(core::TimeRange range,
                                                            std::optional<ClipId> ignore = std::nullopt) const;

  // Whether both clips are here and `left` ends on the tick where `right`
  // starts. Rates are not compared.
  [[nodiscard]] bool clips_abut(ClipId left, ClipId right) const;

  // The transition on the cut after `left`, or nullptr.
  [[nodiscard]] const Transition* transition_at(ClipId left) const;
  [[nodiscard]] Transition* transition_at_mut(ClipId left);

  // Replaces the transition with the same left clip in place, or appends.
  void upsert_transition(Transition transition);

  // Drops every transition whose clips no longer abut; true when any went.
  bool prune_dead_transitions();

  friend bool operator==(const Track&, const Track&) = default;
};

}  // namespace velmora::models
