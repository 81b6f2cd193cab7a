#pragma once
// The timeline: tracks with their display order, an index from every clip to
// its track, markers and the canvas. Every change goes through an operation
// here (or of the project), which keeps these invariants:
//  1. `order` and `tracks` name the same tracks, each once;
//  2. every clip sits in one track under its own id and `clip_index` names
//     that track;
//  3. at most one track is main, a Video track, and exactly one whenever
//     `order` holds a Video track;
//  4. `order` is sorted stably by lane zone, from the bottom: Audio, main,
//     others, Text;
//  5. markers are sorted by (tick, id), at the timeline's rate, ids unique;
//  6. clips of one track do not overlap.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "velmora/core/time.hpp"
#include "velmora/models/canvas.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/marker.hpp"
#include "velmora/models/track.hpp"

namespace velmora::models {

struct Timeline;

// The tracks of a timeline in display order (see Timeline::tracks_ordered).
class TracksOrdered {
 public:
  class iterator {
   public:
    using value_type = Track;
    using difference_type = std::ptrdiff_t;
    using reference = const Track&;
    using pointer = const Track*;
    using iterator_category = std::forward_iterator_tag;

    iterator() = default;
    iterator(const Timeline* timeline, std::size_t position) : timeline_(timeline), position_(position) { settle(); }

    const Track& operator*() const { return *current_; }
    const Track* operator->() const { return current_; }
    iterator& operator++() {
      ++position_;
      settle();
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    // Every iterator past the last track equals end().
    friend bool operator==(const iterator& a, const iterator& b) {
      if (a.current_ == nullptr || b.current_ == nullptr) return a.current_ == b.current_;
      return a.position_ == b.position_;
    }

   private:
    void settle();  // moves to the next id with a track; current_ is null past the end

    const Timeline* timeline_ = nullptr;
    std::size_t position_ = 0;
    const Track* current_ = nullptr;
  };

  explicit TracksOrdered(const Timeline& timeline) : timeline_(&timeline) {}
  [[nodiscard]] iterator begin() const { return {timeline_, 0}; }
  [[nodiscard]] iterator end() const { return {}; }

 private:
  const Timeline* timeline_;
};

struct Timeline {
  core::Rational frame_rate{24, 1};  // one tick is one frame at this rate
  std::unordered_map<TrackId, Track> tracks;
  std::vector<TrackId> order;  // display order, bottom lane first
  std::unordered_map<ClipId, TrackId> clip_index;
  std::vector<Marker> markers;
  CanvasSettings canvas;

  // An empty timeline at `frame_rate`, taken as given.
  static Timeline make(core::Rational frame_rate);

  // ---- tracks ----
  [[nodiscard]] const Track* track(TrackId id) const;
  [[nodiscard]] Track* track_mut(TrackId id);

  // The tracks in display order, bottom lane first; ids without a track are
  // skipped. A lazy view: valid while `order` and `tracks` are unchanged.
  [[nodiscard]] TracksOrdered tracks_ordered() const;

  // The first track in display order whose main flag is set.
  [[nodiscard]] std::optional<TrackId> main_track() const;

  // Stores the track, appends it to (or inserts it at min(index, size) of)
  // the display order, then re-chooses the main track and sorts the zones.
  // The track's clips are indexed; one whose id is already on the timeline
  // is left out, and a track stored under the same id is replaced whole.
  TrackId add_track(Track track);
  TrackId insert_track(Track track, std::size_t index);

  // Moves the track to min(index, size - 1) of the display order and sorts
  // the zones, so it only changes place within its own zone. UnknownTrack
  // when the id is not in the display order.
  std::expected<void, ModelError> move_track(TrackId id, std::size_t index);

  // Takes the track out with its clips and transitions, main flag as it was.
  std::optional<Track> remove_track(TrackId id);

  // Puts a removed track back at min(index, size) of the display order.
  // InvalidTimeRange when its id or one of its clip ids is already present.
  std::expected<TrackId, ModelError> restore_track(Track track, std::size_t index);

  // Keeps the lowest Video track already flagged main (or flags the lowest
  // Video track when none is) and clears every other main flag.
  void designate_main();

  // Stable sort of `order` by lane zone: Audio 0, main 1, others 2, Text 3.
  void enforce_lane_zones();

  // ---- clips ----
  // Checks in order: DuplicateClip, UnknownTrack, TrackKindMismatch, then
  // against each clip of the track RateMismatch (expected: the new clip's
  // start rate) and Overlap. Zero-length clips meet only the rate test.
  std::expected<ClipId, ModelError> add_clip(TrackId track, Clip clip);

  // Takes the clip off its track. A stale index entry is dropped even when
  // its track or clip is gone.
  std::optional<Clip> remove_clip(ClipId id);

  [[nodiscard]] const Clip* clip(ClipId id) const;
  [[nodiscard]] Clip* clip_mut(ClipId id);
  [[nodiscard]] std::optional<TrackId> track_of(ClipId id) const;

  // The largest clip end over every track, at `frame_rate`; never below 0.
  [[nodiscard]] core::RationalTime duration() const;

  // Whether the clip's own sound plays where it sits: on an Audio track, or
  // on a Video track unless detached; never for a freeze frame.
  [[nodiscard]] bool carries_own_audio(ClipId id) const;
  // Whether the clip is in a link group with a clip on an Audio track (a
  // linked clip on an Audio track finds itself).
  [[nodiscard]] bool detached_to_audio_lane(ClipId id) const;

  // ---- markers ----
  [[nodiscard]] const Marker* marker(MarkerId id) const;
  // InvalidTimeRange for a negative tick, a rate part <= 0 or a taken id;
  // the tick is resampled to `frame_rate` and the marker sorted in.
  std::expected<MarkerId, ModelError> add_marker(Marker marker);
  // Replaces tick, name and colour as add_marker would; UnknownMarker when
  // absent. A refused change leaves the marker as it was, in its place.
  std::expected<void, ModelError> set_marker(MarkerId id, core::RationalTime tick, std::string name, MarkerColor color);
  std::optional<Marker> remove_marker(MarkerId id);

  friend bool operator==(const Timeline&, const Timeline&) = default;
};

inline TracksOrdered Timeline::tracks_ordered() const { return TracksOrdered(*this); }

inline void TracksOrdered::iterator::settle() {
  current_ = nullptr;
  if (timeline_ == nullptr) return;
  while (position_ < timeline_->order.size()) {
    current_ = timeline_->track(timeline_->order[position_]);
    if (current_ != nullptr) return;
    ++position_;
  }
}

}  // namespace velmora::models
