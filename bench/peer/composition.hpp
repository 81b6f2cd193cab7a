#pragma once
// The compositions the side-by-side comparison renders, shared with the
// benchmarks that render them through other paths: a 1080p still for 5 s, a
// one-second dissolve into a colour still, a title over it all; or N
// full-frame stills stacked. Stills are written as PNG files first, as a user
// would import them.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "velmora/core/image.hpp"
#include "velmora/models/project.hpp"
#include "velmora/render/export.hpp"

namespace velmora::bench_peer {

using core::Rational;
using core::RationalTime;
using core::TimeRange;
using models::Clip;
using models::ClipId;
using models::ClipSource;
using models::MediaId;
using models::TrackId;
using models::TrackKind;

constexpr Rational kFps{30, 1};

inline TimeRange frames_range(std::int64_t start, std::int64_t duration) {
  return TimeRange{RationalTime{start, kFps}, RationalTime{duration, kFps}};
}

inline models::Project empty_project() {
  models::Project p;
  p.timeline = models::Timeline::make(kFps);
  p.timeline.canvas.aspect = models::CanvasAspect::Ratio16x9;
  return p;
}

inline void add_still(models::Project& p, MediaId id, const std::string& path, std::int64_t frames) {
  models::MediaSource m;
  m.id = id;
  m.path = path;
  m.width = 1920;
  m.height = 1080;
  m.frame_rate = kFps;
  m.duration = RationalTime{frames, kFps};
  m.is_image = true;
  p.add_media(m);
}

// A still alone, a one-second dissolve into a colour, a title over it all.
inline models::Project composition(const std::string& still, const std::string& colour, std::int64_t frames,
                                   bool with_dissolve = true, bool with_title = true) {
  models::Project p = empty_project();
  add_still(p, MediaId{1}, still, frames);
  add_still(p, MediaId{2}, colour, frames);
  const TrackId main = p.timeline.add_track(models::Track::make(TrackId{1}, TrackKind::Video, "main"));
  const TrackId titles = p.timeline.add_track(models::Track::make(TrackId{2}, TrackKind::Text, "titles"));
  const std::int64_t cut = frames / 2 + 15;
  const TimeRange source = frames_range(0, frames);
  const std::int64_t first = with_dissolve ? cut : frames;
  (void)p.timeline.add_clip(main, Clip(ClipId{10}, ClipSource::Media{MediaId{1}, source}, frames_range(0, first)));
  if (with_dissolve) {
    (void)p.timeline.add_clip(main,
                              Clip(ClipId{11}, ClipSource::Media{MediaId{2}, source}, frames_range(cut, frames - cut)));
    p.timeline.track_mut(main)->transitions.push_back(
        models::Transition::make(ClipId{10}, ClipId{11}, "crossfade", 30));
  }
  if (!with_title) return p;
  models::Generator::Text title;
  title.content = "Summer in the city";
  (void)p.timeline.add_clip(titles, Clip(ClipId{30}, ClipSource::Generated{title}, frames_range(0, frames)));
  return p;
}

// `layers` full-frame stills stacked on their own tracks.
inline models::Project stack(const std::string& still, std::uint32_t layers, std::int64_t frames) {
  models::Project p = empty_project();
  add_still(p, MediaId{1}, still, frames);
  for (std::uint32_t i = 0; i < layers; ++i) {
    const TrackId track =
        p.timeline.add_track(models::Track::make(TrackId{i + 1}, TrackKind::Video, "still " + std::to_string(i + 1)));
    (void)p.timeline.add_clip(
        track, Clip(ClipId{100 + i}, ClipSource::Media{MediaId{1}, frames_range(0, frames)}, frames_range(0, frames)));
  }
  return p;
}

// A 1080p picture with detail everywhere, so that decoders and samplers work
// as on a photograph rather than on a flat fill.
inline core::RgbaImage pattern_still() {
  core::RgbaImage image = core::RgbaImage::transparent(1920, 1080);
  std::uint32_t noise = 12345;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      noise = noise * 1664525U + 1013904223U;
      std::uint8_t* px = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
      px[0] = static_cast<std::uint8_t>(x * 255 / image.width);
      px[1] = static_cast<std::uint8_t>(y * 255 / image.height);
      px[2] = static_cast<std::uint8_t>((x ^ y) + (noise >> 28));
      px[3] = 255;
    }
  }
  return image;
}

inline core::RgbaImage colour_still() {
  core::RgbaImage image = core::RgbaImage::transparent(1920, 1080);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = 40;
    image.pixels[i + 1] = 90;
    image.pixels[i + 2] = 160;
    image.pixels[i + 3] = 255;
  }
  return image;
}

inline bool write_png(const std::filesystem::path& path, const core::RgbaImage& image) {
  auto bytes = render::encode_png(image);
  if (!bytes) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  return static_cast<bool>(out);
}

}  // namespace velmora::bench_peer
