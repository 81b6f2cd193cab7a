#include "velmora/models/clip.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include <fmt/format.h>

#include "velmora/core/format.hpp"
#include "velmora/models/retiming.hpp"

namespace velmora::models {

namespace {

__extension__ typedef __int128 i128;

using core::Rational;
using core::RationalTime;
using core::TimeRange;

std::int64_t saturate(i128 v) {
  constexpr auto lo = std::numeric_limits<std::int64_t>::min();
  constexpr auto hi = std::numeric_limits<std::int64_t>::max();
  return v < lo ? lo : (v > hi ? hi : static_cast<std::int64_t>(v));
}

// The last clip-relative tick of a clip `duration` ticks long, 0 for none.
std::int64_t last_tick(std::int64_t duration) { return duration > 0 ? duration - 1 : 0; }

std::unexpected<ModelError> invalid_clip(std::string message) {
  return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

struct AudioRoleRow {
  AudioRole role;
  std::string_view id;
  std::string_view debug;
};
constexpr std::array kAudioRoles{
    AudioRoleRow{AudioRole::Music, "music", "Music"},
    AudioRoleRow{AudioRole::Sfx, "sfx", "Sfx"},
    AudioRoleRow{AudioRole::Voiceover, "voiceover", "Voiceover"},
    AudioRoleRow{AudioRole::Extracted, "extracted", "Extracted"},
};

struct StabilizeRow {
  StabilizeLevel level;
  std::string_view id;
  std::string_view debug;
};
constexpr std::array kStabilizeLevels{
    StabilizeRow{StabilizeLevel::Recommended, "recommended", "Recommended"},
    StabilizeRow{StabilizeLevel::Smooth, "smooth", "Smooth"},
    StabilizeRow{StabilizeLevel::MaxSmooth, "max_smooth", "MaxSmooth"},
};

// Every clip-relative parameter moved by delta, in the documented order; the
// first overflow stops it. Callers run it on a copy.
std::expected<void, ModelError> shift_all(Clip& c, std::int64_t delta) {
  if (auto ok = c.transform.shift_ticks(delta); !ok) return ok;
  if (auto ok = shift_ticks_together(delta, c.volume, c.pan, c.crop); !ok) return ok;
  for (EffectInstance& e : c.effects) {
    if (auto ok = e.shift_param_ticks(delta); !ok) return ok;
  }
  if (Generator* g = c.content.generator()) {
    if (auto ok = g->shift_timeline_params(delta); !ok) return ok;
  }
  if (auto ok = c.adjust.shift_ticks(delta); !ok) return ok;
  if (c.filter) {
    if (auto ok = c.filter->shift_ticks(delta); !ok) return ok;
  }
  if (c.lut) {
    if (auto ok = c.lut->shift_ticks(delta); !ok) return ok;
  }
  if (c.mask) {
    if (auto ok = c.mask->shift_ticks(delta); !ok) return ok;
  }
  if (c.chroma_key) {
    if (auto ok = c.chroma_key->shift_ticks(delta); !ok) return ok;
  }
  return c.styles.shift_ticks(delta);
}

}  // namespace

std::string_view audio_role_id(AudioRole role) {
  for (const AudioRoleRow& r : kAudioRoles) {
    if (r.role == role) return r.id;
  }
  return kAudioRoles.front().id;
}

std::string_view debug_name(AudioRole role) {
  for (const AudioRoleRow& r : kAudioRoles) {
    if (r.role == role) return r.debug;
  }
  return kAudioRoles.front().debug;
}

std::optional<AudioRole> audio_role_from_id(std::string_view id) {
  const auto it = std::ranges::find(kAudioRoles, id, &AudioRoleRow::id);
  if (it == kAudioRoles.end()) return std::nullopt;
  return it->role;
}

std::string_view stabilize_level_id(StabilizeLevel level) {
  for (const StabilizeRow& r : kStabilizeLevels) {
    if (r.level == level) return r.id;
  }
  return kStabilizeLevels.front().id;
}

std::string_view debug_name(StabilizeLevel level) {
  for (const StabilizeRow& r : kStabilizeLevels) {
    if (r.level == level) return r.debug;
  }
  return kStabilizeLevels.front().debug;
}

std::optional<StabilizeLevel> stabilize_level_from_id(std::string_view id) {
  const auto it = std::ranges::find(kStabilizeLevels, id, &StabilizeRow::id);
  if (it == kStabilizeLevels.end()) return std::nullopt;
  return it->level;
}

bool accepts_content(TrackKind track, const ClipSource& content) {
  if (const Generator* g = content.generator()) return track_accepts_generator(track, g->kind());
  return track_accepts_media(track);
}

std::expected<Clip, ModelError> Clip::new_media(MediaId media, TimeRange source, TimeRange timeline) {
  auto id = ClipId::next();
  if (!id) return std::unexpected(std::move(id.error()));
  return Clip(*id, ClipSource::Media{media, source}, timeline);
}

std::expected<Clip, ModelError> Clip::new_generated(Generator generator, TimeRange timeline) {
  auto id = ClipId::next();
  if (!id) return std::unexpected(std::move(id.error()));
  return Clip(*id, ClipSource::Generated{std::move(generator)}, timeline);
}

std::expected<Clip, ModelError> Clip::frozen_frame(RationalTime at, TimeRange range) const {
  const ClipSource::Media* media = content.media();
  if (media == nullptr) return invalid_clip("freeze frame requires a media-backed clip");
  if (freeze_frame) return invalid_clip("clip is already a freeze frame");
  const TimeRange& source = media->source;
  if (at.rate != source.start.rate) return std::unexpected(ModelError::rate_mismatch(source.start.rate, at.rate));
  if (range.start.rate != timeline.start.rate) {
    return std::unexpected(ModelError::rate_mismatch(timeline.start.rate, range.start.rate));
  }
  if (range.duration.rate != range.start.rate) {
    return std::unexpected(ModelError::rate_mismatch(range.start.rate, range.duration.rate));
  }
  const auto source_end = source.end();
  if (!source_end) return std::unexpected(ModelError(source_end.error()));
  if (!at.rate.is_valid_rate() || !range.start.rate.is_valid_rate() || range.duration.value <= 0 ||
      at.value < source.start.value || at.value >= source_end->value) {
    return std::unexpected(ModelError::invalid_time_range());
  }
  if (auto range_end = range.end(); !range_end) return std::unexpected(ModelError(range_end.error()));

  auto fresh = ClipId::next();
  if (!fresh) return std::unexpected(std::move(fresh.error()));

  const std::int64_t tick = animation_tick(range.start.value);
  const ClipTransform held = transform.sample(tick);

  Clip out = *this;
  out.id = *fresh;
  out.content = ClipSource::Media{media->media, TimeRange{at, RationalTime{1, at.rate}}};
  out.timeline = range;
  out.freeze_frame = true;
  out.link.reset();
  out.transform.set_constant(held);
  out.crop.set_constant(crop.sample(tick));
  for (EffectInstance& e : out.effects) {
    for (auto& [key, param] : e.params) param.set_constant(param.sample_at(static_cast<double>(tick)));
  }
  out.speed = Rational{1, 1};
  out.reversed = false;
  out.speed_curve.set_constant(1.0F);
  out.preserve_pitch = true;
  out.volume.set_constant(1.0F);
  out.pan.set_constant(0.0F);
  out.denoise = false;
  out.beats.clear();
  out.fade_in = 0;
  out.fade_out = 0;
  out.audio_role.reset();
  out.animation_in.reset();
  out.animation_out.reset();
  out.animation_combo.reset();
  out.replaceable.reset();
  out.text_editable = false;
  return out;
}

std::expected<Clip, ModelError> Clip::extracted_audio_companion() const {
  const ClipSource::Media* media = content.media();
  if (media == nullptr) return invalid_clip("audio extraction requires a media-backed clip");
  if (freeze_frame) return invalid_clip("freeze-frame clips are silent");
  auto fresh = ClipId::next();
  if (!fresh) return std::unexpected(std::move(fresh.error()));

  Clip out(*fresh, ClipSource::Media{media->media, media->source}, timeline);
  out.audio_role = AudioRole::Extracted;
  out.speed = speed;
  out.reversed = reversed;
  out.speed_curve = speed_curve;
  out.preserve_pitch = preserve_pitch;
  out.volume = volume;
  out.pan = pan;
  out.fade_in = fade_in;
  out.fade_out = fade_out;
  out.denoise = denoise;
  out.beats = beats;
  return out;
}

std::vector<std::int64_t> Clip::beat_timeline_ticks() const {
  std::vector<std::int64_t> out;
  const ClipSource::Media* media = content.media();
  if (media == nullptr || media->source.duration.value <= 0 || beats.empty()) return out;
  const std::int64_t start = media->source.start.value;
  const std::int64_t length = media->source.duration.value;
  const auto duration = static_cast<double>(timeline.duration.value);
  out.reserve(beats.size());
  for (const std::int64_t b : beats) {
    // Compared and subtracted in 128 bits: a range reaching past the i64
    // range still holds its late beats.
    const i128 into = static_cast<i128>(b) - static_cast<i128>(start);
    if (into < 0 || into >= length) continue;
    const double f = static_cast<double>(static_cast<std::int64_t>(into)) / static_cast<double>(length);
    const double offset = reversed ? (1.0 - f) * duration : f * duration;
    out.push_back(saturate(static_cast<i128>(timeline.start.value) + core::round_to_i64(offset)));
  }
  std::ranges::sort(out);
  return out;
}

std::expected<void, ModelError> Clip::shift_timeline_params(std::int64_t delta) {
  if (delta == 0) return {};
  Clip shifted = *this;
  if (auto ok = shift_all(shifted, delta); !ok) return ok;
  *this = std::move(shifted);
  return {};
}

std::int64_t Clip::animation_tick(std::int64_t t) const {
  const i128 offset = static_cast<i128>(t) - static_cast<i128>(timeline.start.value);
  const std::int64_t hi = last_tick(timeline.duration.value);
  return offset < 0 ? 0 : (offset > hi ? hi : static_cast<std::int64_t>(offset));
}

double Clip::animation_tick_f(double t) const {
  // fmax/fmin drop a NaN operand: a NaN tick samples the first frame.
  const double offset = std::fmax(t - static_cast<double>(timeline.start.value), 0.0);
  return std::fmin(offset, static_cast<double>(last_tick(timeline.duration.value)));
}

std::expected<std::optional<RationalTime>, ModelError> Clip::source_time_at(RationalTime time) const {
  const ClipSource::Media* media = content.media();
  const ClipRetiming retiming{timeline, media != nullptr ? std::optional<TimeRange>(media->source) : std::nullopt,
                              speed, reversed, freeze_frame};
  return models::source_time_at(retiming, speed_curve, time);
}

double Clip::speed_curve_average() const { return speed_curve_integral(speed_curve, 1.0); }

float audio_gain_at(std::int64_t t, std::int64_t duration, const Param<float>& volume, std::int64_t fade_in,
                    std::int64_t fade_out) {
  // Keyframes may overshoot the volume range (an elastic or back-out preset).
  float g = std::fmin(std::fmax(volume.sample_at(static_cast<double>(t)), 0.0F), kMaxVolume);
  if (fade_in > 0 && t < fade_in) {
    g = g * (static_cast<float>(std::max<std::int64_t>(t, 0)) / static_cast<float>(fade_in));
  }
  // duration - t may leave the i64 range for positions read from a file.
  const i128 left = static_cast<i128>(duration) - static_cast<i128>(t);
  if (fade_out > 0 && left < fade_out) {
    g = g * (static_cast<float>(std::max<std::int64_t>(saturate(left), 0)) / static_cast<float>(fade_out));
  }
  return g;
}

std::expected<void, ModelError> validate_pan(float value) {
  if (std::isfinite(value) && std::fabs(value) <= 1.0F) return {};
  return invalid_clip(fmt::format("pan must be between {} and {}", core::format_f32(-1.0F), core::format_f32(1.0F)));
}

std::expected<void, ModelError> validate_volume(float value) {
  if (std::isfinite(value) && value >= 0.0F && value <= kMaxVolume) return {};
  return invalid_clip(fmt::format("volume must be between 0 and {}", core::format_f32(kMaxVolume)));
}

}  // namespace velmora::models
