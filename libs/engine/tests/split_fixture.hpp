#pragma once
// A 24/1 project with a few media records and tracks, built directly so that
// tests start from a known document, and small readers of the result.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "edit_checks.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/transition.hpp"

namespace velmora::engine::testing {

using core::TimeRange;
using models::Clip;
using models::ClipId;
using models::MediaId;
using models::TrackId;

struct Doc {
  models::Project project;
  MediaId video;    // 24/1, 1000 ticks, with sound
  MediaId video48;  // 48/1, 2000 ticks, with sound
  MediaId silent;   // 24/1 video without sound
  MediaId image;    // a still
  MediaId song;     // an audio file: no picture
  TrackId main;     // the main Video track

  Doc() : project(make_project()) {
    video = media({1920, 1080, {24, 1}, 1000, true, false});
    video48 = media({1920, 1080, {48, 1}, 2000, true, false});
    silent = media({640, 360, {24, 1}, 1000, false, false});
    image = media({800, 600, {24, 1}, 1, false, true});
    song = media({0, 0, {24, 1}, 1000, true, false});
    main = track(TrackKind::Video, "Main");
  }

  struct MediaFacts {
    std::uint32_t width;
    std::uint32_t height;
    Rational rate;
    std::int64_t duration;
    bool audio;
    bool still;
  };

  MediaId media(MediaFacts f) {
    auto id = MediaId::next();
    if (!id) throw std::runtime_error("media ids ran out");
    return project.add_media(models::MediaSource{*id, "/media/" + std::to_string(id->value()), f.width, f.height,
                                                 f.rate, RationalTime{f.duration, f.rate}, f.audio, f.still});
  }

  TrackId track(TrackKind kind, std::string name) {
    auto t = models::Track::create(kind, std::move(name));
    if (!t) throw std::runtime_error("track ids ran out");
    return project.timeline.add_track(std::move(*t));
  }

  // A clip of `length` ticks at `start`, playing `media` from `from` at its
  // own rate (one source tick per timeline tick for 24/1 media).
  ClipId place(TrackId on, std::int64_t start, std::int64_t length, std::int64_t from = 0,
               std::optional<MediaId> which = std::nullopt) {
    const MediaId m = which.value_or(video);
    const Rational rate = project.media_source(m)->frame_rate;
    const std::int64_t source_length = length * rate.num / (rate.den * kRate.num);
    auto id = project.add_clip(on, m, TimeRange{{from, rate}, {source_length, rate}}, ticks(start));
    if (!id) throw std::runtime_error("place: " + id.error().message());
    return *id;
  }

  Clip& clip(ClipId id) {
    Clip* c = project.timeline.clip_mut(id);
    if (c == nullptr) throw std::runtime_error("no such clip");
    return *c;
  }

  void link(std::initializer_list<ClipId> clips) {
    auto link = models::LinkId::next();
    if (!link) throw std::runtime_error("link ids ran out");
    for (const ClipId c : clips) clip(c).link = *link;
  }

  void transition(ClipId left) {
    if (auto ok = project.add_transition(left, models::transition_specs().front().id); !ok) {
      throw std::runtime_error("transition: " + ok.error().message());
    }
  }

 private:
  static models::Project make_project() {
    auto p = models::Project::create("split", kRate);
    if (!p) throw std::runtime_error("project ids ran out");
    return std::move(*p);
  }
};

// [start, length] of a clip on the timeline.
inline std::pair<std::int64_t, std::int64_t> span(const Engine& engine, ClipId id) {
  const TimeRange& r = clip_of(engine, id).timeline;
  return {r.start.value, r.duration.value};
}

inline TimeRange source_of(const Engine& engine, ClipId id) {
  const models::ClipSource::Media* m = clip_of(engine, id).content.media();
  if (m == nullptr) throw std::runtime_error("not a media clip");
  return m->source;
}

}  // namespace velmora::engine::testing
