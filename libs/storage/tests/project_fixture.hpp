#pragma once
// Small projects that reference files by path, for the reference scans.

#include <filesystem>
#include <string>
#include <vector>

#include "velmora/models/clip.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/project.hpp"

namespace velmora::storage::testing {

inline constexpr core::Rational k24{24, 1};
inline core::TimeRange span(std::int64_t start, std::int64_t duration) { return {{start, k24}, {duration, k24}}; }

struct ProjectSpec {
  std::vector<std::string> media;
  std::vector<std::string> luts;     // one clip each on a video track
  std::vector<std::string> lotties;  // one clip each on a sticker track
};

inline models::Project make_project(const ProjectSpec& refs) {
  using namespace models;
  Project p = *Project::create("refs", k24);
  p.timeline.add_track(Track::make(TrackId(1), TrackKind::Video, "V"));
  p.timeline.add_track(Track::make(TrackId(2), TrackKind::Sticker, "S"));
  std::uint64_t next_clip = 100;
  std::int64_t at = 0;
  MediaId first{};
  std::uint64_t next_media = 1;
  for (const std::string& path : refs.media) {
    MediaSource m;
    m.id = MediaId(next_media++);
    m.path = path;
    m.frame_rate = k24;
    m.duration = {1000, k24};
    const MediaId id = p.add_media(m);
    if (first == MediaId{}) first = id;
  }
  for (const std::string& lut : refs.luts) {
    Clip c(ClipId(next_clip++), ClipSource::Media{first, span(0, 10)}, span(at, 10));
    c.lut = Lut{lut};
    p.timeline.add_clip(TrackId(1), std::move(c));
    at += 10;
  }
  at = 0;
  for (const std::string& lottie : refs.lotties) {
    p.timeline.add_clip(
        TrackId(2),
        Clip(ClipId(next_clip++), ClipSource::Generated{Generator{Generator::Lottie{lottie, 64, 64}}}, span(at, 10)));
    at += 10;
  }
  return p;
}

}  // namespace velmora::storage::testing
