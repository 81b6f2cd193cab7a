#pragma once
// The timeline of the interaction benchmarks: 5,000 clips on 10 rows, 8,000
// beat ticks, 100 markers.

#include <cstdint>
#include <string>
#include <vector>

#include "projection/records.hpp"

namespace velmora::bench_fixture {

namespace vp = velmora::projection;

constexpr int kRows = 10;
constexpr int kPerRow = 500;
constexpr std::int32_t kPitch = 100;

// Rows of 500 clips 90 ticks long every 100 ticks; row 1 is the main track, row
// 9 holds audio, clips of rows 0 and 1 are linked pairwise; 8,000 beats on
// the first 4,000 clips; a marker every 500 ticks.
inline vp::Sequence timeline() {
  std::vector<vp::Track> tracks;
  for (int r = 0; r < kRows; ++r) {
    std::vector<vp::Clip> clips;
    clips.reserve(kPerRow);
    for (int i = 0; i < kPerRow; ++i) {
      vp::Clip clip;
      clip.id = std::to_string(r * kPerRow + i + 1);
      if (r < 2) clip.link = "L" + std::to_string(i);
      clip.span.start.value = i * kPitch;
      clip.span.duration.value = 90;
      clip.head_room = 20;
      clip.tail_room = 20;
      if (r * kPerRow + i < 4000) clip.beat_ticks = std::vector<std::int32_t>{i * kPitch + 30, i * kPitch + 60};
      clips.push_back(std::move(clip));
    }
    vp::Track track;
    track.id = "t" + std::to_string(r);
    track.kind = r == 9 ? vp::TrackKind::Audio : vp::TrackKind::Video;
    track.is_main = r == 1;
    track.clips = std::move(clips);
    tracks.push_back(std::move(track));
  }
  std::vector<vp::TimelineMarker> markers;
  for (int m = 0; m < 100; ++m) markers.push_back({.tick = m * 500 + 7});
  vp::Sequence sequence;
  sequence.tracks = std::move(tracks);
  sequence.markers = std::move(markers);
  return sequence;
}

inline const vp::Sequence& fixture() {
  static const vp::Sequence sequence = timeline();
  return sequence;
}

// The ids of rows `first` and `first + 1`: 1,000 clips.
inline vp::List<vp::Text> two_rows(int first) {
  std::vector<vp::Text> ids;
  for (int r = first; r < first + 2; ++r) {
    for (int i = 0; i < kPerRow; ++i) ids.emplace_back(std::to_string(r * kPerRow + i + 1));
  }
  return ids;
}

}  // namespace velmora::bench_fixture
