#pragma once
// Small timelines built from UI rows for the drag and selection tests.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "projection/records.hpp"

namespace velmora::projection::testing {

inline Clip row_clip(const char* id, std::int32_t start, std::int32_t duration, const char* link = "",
                     std::int32_t head_room = 536870911, std::int32_t tail_room = 536870911) {
  Clip clip;
  clip.id = id;
  clip.link = link;
  clip.span.start.value = start;
  clip.span.duration.value = duration;
  clip.head_room = head_room;
  clip.tail_room = tail_room;
  return clip;
}

inline Track row_track(const char* id, TrackKind kind, std::vector<Clip> clips, bool is_main = false,
                       bool locked = false) {
  Track track;
  track.id = id;
  track.kind = kind;
  track.clips = std::move(clips);
  track.is_main = is_main;
  track.locked = locked;
  track.color = Color{.r = static_cast<std::uint8_t>(kind == TrackKind::Audio ? 200 : 10), .g = 0, .b = 0, .a = 255};
  return track;
}

inline Sequence row_sequence(std::vector<Track> tracks, std::initializer_list<std::int32_t> markers = {}) {
  Sequence sequence;
  sequence.tracks = std::move(tracks);
  std::vector<TimelineMarker> rows;
  for (std::int32_t tick : markers) rows.push_back(TimelineMarker{.tick = tick});
  sequence.markers = std::move(rows);
  return sequence;
}

}  // namespace velmora::projection::testing
