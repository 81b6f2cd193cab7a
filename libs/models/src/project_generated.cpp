// Generated clips: placing a new one and replacing the generator of one
// already placed. A stored generator has always had its presets resolved and
// passed its checks.

#include <cstdint>
#include <utility>

#include "project_generated_helpers.hpp"
#include "velmora/models/project.hpp"

namespace velmora::models {

namespace helpers {

std::expected<Generator*, ModelError> generator_mut(Clip& clip) {
  Generator* generator = clip.content.generator();
  if (generator == nullptr) {
    return std::unexpected(ModelError::invalid_parameter("shape parameters apply only to generated clips"));
  }
  return generator;
}

}  // namespace helpers

namespace {

// Presets first: they write the values the checks then see.
std::expected<void, ModelError> prepare(Generator& generator) {
  if (auto ok = generator.resolve_presets(); !ok) return ok;
  return generator.validate();
}

}  // namespace

std::expected<ClipId, ModelError> Project::add_generated(TrackId track, Generator generator, core::TimeRange range) {
  if (range.start.rate != timeline.frame_rate) {
    return std::unexpected(ModelError::rate_mismatch(timeline.frame_rate, range.start.rate));
  }
  // A mixed or zero-denominator duration would not survive a later move.
  if (range.duration.rate != timeline.frame_rate) {
    return std::unexpected(ModelError::rate_mismatch(timeline.frame_rate, range.duration.rate));
  }
  // Nothing is placed before the timeline's first tick, and the end must be
  // a tick too.
  std::int64_t end = 0;
  if (range.duration.value <= 0 || range.start.value < 0) return std::unexpected(ModelError::invalid_time_range());
  if (__builtin_add_overflow(range.start.value, range.duration.value, &end)) {
    return std::unexpected(ModelError::time_overflow());
  }
  if (auto ok = prepare(generator); !ok) return std::unexpected(std::move(ok.error()));

  auto clip = Clip::new_generated(std::move(generator), range);
  if (!clip) return std::unexpected(std::move(clip.error()));
  return timeline.add_clip(track, std::move(*clip));
}

std::expected<void, ModelError> Project::set_generator(ClipId clip, Generator generator) {
  const auto it = timeline.clip_index.find(clip);
  if (it == timeline.clip_index.end()) return std::unexpected(model_error::UnknownClip{clip});
  Track* track = timeline.track_mut(it->second);
  if (track == nullptr) return std::unexpected(model_error::UnknownTrack{it->second});
  Clip* target = track->clip_mut(clip);
  if (target == nullptr) return std::unexpected(model_error::UnknownClip{clip});
  Generator* current = target->content.generator();
  if (current == nullptr) return std::unexpected(model_error::TrackKindMismatch{track->id, track->kind});
  if (auto ok = prepare(generator); !ok) return ok;
  if (!track_accepts_generator(track->kind, generator.kind())) {
    return std::unexpected(model_error::TrackKindMismatch{track->id, track->kind});
  }
  *current = std::move(generator);
  return {};
}

}  // namespace velmora::models
