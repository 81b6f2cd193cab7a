#pragma once
// Small model projects for the projection tests, built field by field.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "velmora/models/project.hpp"

namespace velmora::projection::testing {

inline constexpr core::Rational kRate30{30, 1};

inline core::TimeRange ticks(std::int64_t start, std::int64_t duration, core::Rational rate = kRate30) {
  return {{start, rate}, {duration, rate}};
}

inline models::MediaSource media_source(std::uint64_t id, std::string path, std::uint32_t width, std::uint32_t height,
                                        bool has_audio, std::int64_t frames = 300, core::Rational rate = kRate30) {
  return {.id = models::MediaId(id),
          .path = std::move(path),
          .width = width,
          .height = height,
          .frame_rate = rate,
          .duration = {frames, rate},
          .has_audio = has_audio,
          .is_image = false};
}

inline models::Clip media_clip(std::uint64_t id, std::uint64_t media, core::TimeRange placed,
                               core::TimeRange source = ticks(0, 90)) {
  return models::Clip(models::ClipId(id), models::ClipSource::Media{models::MediaId(media), source}, placed);
}

inline models::Clip generated_clip(std::uint64_t id, models::Generator generator, core::TimeRange placed) {
  return models::Clip(models::ClipId(id), models::ClipSource::Generated{std::move(generator)}, placed);
}

inline models::Project empty_project(std::uint64_t id = 42, core::Rational rate = kRate30) {
  models::Project project;
  project.id = models::ProjectId(id);
  project.name = "Holiday";
  project.timeline = models::Timeline::make(rate);
  return project;
}

inline models::TrackId add_track(models::Project& project, std::uint64_t id, models::TrackKind kind,
                                 std::string name = "lane") {
  return project.timeline.add_track(models::Track::make(models::TrackId(id), kind, std::move(name)));
}

inline void add_clip(models::Project& project, models::TrackId track, models::Clip clip) {
  if (!project.timeline.add_clip(track, std::move(clip))) std::abort();
}

}  // namespace velmora::projection::testing
