// The audio settings of one clip: gain and fades, beat markers, pitch lock,
// noise reduction and the role of a clip on an audio lane.

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "velmora/models/project.hpp"

namespace velmora::models {

namespace {

__extension__ typedef __int128 i128;

std::unexpected<ModelError> invalid_audio_edit(std::string message) {
  return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

// A fade length in ticks: not negative, no longer than the clip.
std::expected<void, ModelError> check_fade(std::string_view name, std::int64_t fade, std::int64_t duration) {
  if (fade < 0) return invalid_audio_edit(fmt::format("{} must be ≥ 0", name));
  if (fade > duration) {
    return invalid_audio_edit(fmt::format("{} ({} ticks) is longer than the clip ({} ticks)", name, fade, duration));
  }
  return {};
}

}  // namespace

std::expected<void, ModelError> Project::set_clip_audio(ClipId clip_id, std::optional<float> volume,
                                                        core::RationalTime fade_in, core::RationalTime fade_out) {
  if (volume) {
    if (auto ok = validate_volume(*volume); !ok) return ok;
  }
  if (fade_in.rate != timeline.frame_rate) {
    return std::unexpected(ModelError::rate_mismatch(timeline.frame_rate, fade_in.rate));
  }
  if (fade_out.rate != timeline.frame_rate) {
    return std::unexpected(ModelError::rate_mismatch(timeline.frame_rate, fade_out.rate));
  }
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  if (!c->is_media()) return invalid_audio_edit("audio parameters require a media-backed clip");
  // Each fade against the whole clip, not against the other fade.
  const std::int64_t duration = c->timeline.duration.value;
  if (auto ok = check_fade("fade_in", fade_in.value, duration); !ok) return ok;
  if (auto ok = check_fade("fade_out", fade_out.value, duration); !ok) return ok;
  if (volume) c->volume.set_constant(*volume);
  c->fade_in = fade_in.value;
  c->fade_out = fade_out.value;
  return {};
}

std::expected<std::vector<std::int64_t>, ModelError> Project::set_clip_beats(ClipId clip_id,
                                                                             std::vector<std::int64_t> beats) {
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  const ClipSource::Media* m = c->content.media();
  if (m == nullptr) return invalid_audio_edit("beats require a media-backed clip");
  // The half-open source range, in wide arithmetic: ranges read from a file
  // may lie at the ends of the 64-bit range.
  const i128 start = m->source.start.value;
  const i128 end = start + m->source.duration.value;
  std::erase_if(beats, [&](std::int64_t b) { return b < start || b >= end; });
  std::ranges::sort(beats);
  const auto repeated = std::ranges::unique(beats);
  beats.erase(repeated.begin(), repeated.end());
  std::swap(c->beats, beats);
  return beats;
}

std::expected<void, ModelError> Project::set_clip_pitch(ClipId clip_id, bool preserve) {
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  if (!c->is_media()) return invalid_audio_edit("pitch lock requires a media-backed clip");
  c->preserve_pitch = preserve;
  return {};
}

std::expected<bool, ModelError> Project::set_clip_denoise(ClipId clip_id, bool on) {
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  if (!c->is_media()) return invalid_audio_edit("noise reduction requires a media-backed clip");
  return std::exchange(c->denoise, on);
}

std::expected<void, ModelError> Project::set_clip_audio_role(ClipId clip_id, std::optional<AudioRole> role) {
  const auto it = timeline.clip_index.find(clip_id);
  if (it == timeline.clip_index.end()) return std::unexpected(model_error::UnknownClip{clip_id});
  const Track* t = timeline.track(it->second);
  if (t == nullptr) return std::unexpected(model_error::UnknownTrack{it->second});
  if (t->kind != TrackKind::Audio) return std::unexpected(model_error::TrackKindMismatch{it->second, t->kind});
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  c->audio_role = role;
  return {};
}

}  // namespace velmora::models
