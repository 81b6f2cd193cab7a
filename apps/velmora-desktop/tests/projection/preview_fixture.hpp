#pragma once
// Small UI sequences for the preview and graph tests: a 1920 x 1080 canvas
// that a 960 x 540 viewport shows at half size, origin at (0, 0).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "projection/records.hpp"

namespace velmora::projection::testing {

inline constexpr float kViewW = 960.0F;
inline constexpr float kViewH = 540.0F;

// A media clip the size of the canvas at its neutral transform.
inline Clip preview_clip(std::string id, std::int32_t start = 0, std::int32_t duration = 100) {
  Clip clip;
  clip.id = std::move(id);
  clip.media_id = "7";
  clip.media_width = 1920;
  clip.media_height = 1080;
  clip.span.start.value = start;
  clip.span.duration.value = duration;
  clip.transform_anchor_x = 0.5F;
  clip.transform_anchor_y = 0.5F;
  clip.transform_scale_x = 1.0F;
  clip.transform_scale_y = 1.0F;
  clip.transform_opacity = 1.0F;
  clip.crop_width = 1.0F;
  clip.crop_height = 1.0F;
  return clip;
}

inline Track preview_track(std::string id, std::vector<Clip> clips, TrackKind kind = TrackKind::Video) {
  Track track;
  track.id = std::move(id);
  track.kind = kind;
  track.enabled = true;
  track.clips = std::move(clips);
  return track;
}

inline Sequence preview_sequence(std::vector<Track> tracks, float width = 1920.0F, float height = 1080.0F) {
  Sequence sequence;
  sequence.width = width;
  sequence.height = height;
  sequence.tracks = std::move(tracks);
  return sequence;
}

inline ParamKeyframe key_row(std::int32_t tick, float x, float y = 0.0F, std::int32_t easing = 0) {
  ParamKeyframe row;
  row.tick = tick;
  row.value_x = x;
  row.value_y = y;
  row.easing = easing;
  return row;
}

}  // namespace velmora::projection::testing
