#include "velmora/models/animation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "velmora/core/format.hpp"

namespace velmora::models {

namespace {

constexpr AnimationSpec layer(std::string_view id, std::string_view label, AnimationKind kind) {
  return {id, label, kind, true, true, false, false};
}
constexpr AnimationSpec text(std::string_view id, std::string_view label, AnimationKind kind) {
  return {id, label, kind, true, true, true, true};
}

using K = AnimationKind;
constexpr std::array<AnimationSpec, 31> kAnimations{{
    layer("fade_in", "Fade in", K::In),
    layer("slide_up", "Slide up", K::In),
    layer("zoom_in", "Zoom in", K::In),
    layer("spin_in", "Spin in", K::In),
    layer("bounce", "Bounce", K::In),
    layer("fade_out", "Fade out", K::Out),
    layer("slide_down", "Slide down", K::Out),
    layer("zoom_out", "Zoom out", K::Out),
    layer("spin_out", "Spin out", K::Out),
    layer("drop", "Drop", K::Out),
    layer("pulse", "Pulse", K::Combo),
    layer("rock", "Rock", K::Combo),
    layer("swing", "Swing", K::Combo),
    layer("flicker", "Flicker", K::Combo),
    layer("breathe", "Breathe", K::Combo),
    text("char_typewriter", "Typewriter", K::In),
    text("char_fade_in", "Fade in", K::In),
    text("char_bounce_in", "Bounce in", K::In),
    text("char_slide_in", "Slide in", K::In),
    text("char_pop_in", "Pop in", K::In),
    text("char_fade_out", "Fade out", K::Out),
    text("char_fall_away", "Fall away", K::Out),
    text("char_typewriter_out", "Type out", K::Out),
    text("typewriter", "Typewriter", K::Combo),
    text("text_fade", "Fade", K::Combo),
    text("text_bounce", "Bounce", K::Combo),
    text("text_slide", "Slide", K::Combo),
    text("pop", "Pop", K::Combo),
    text("wave", "Wave", K::Combo),
    text("char_jitter", "Jitter", K::Combo),
    text("char_pulse", "Pulse", K::Combo),
}};

// NaN and the infinities fail every range.
std::expected<float, ModelError> setting(bool supported, std::string_view name, float value, float lo, float hi) {
  if (!supported) return 1.0F;
  if (std::isfinite(value) && value >= lo && value <= hi) return value;
  return std::unexpected(ModelError::invalid_parameter(fmt::format(
      "animation {} {} outside [{}, {}]", name, core::format_f32(value), core::format_f32(lo), core::format_f32(hi))));
}

std::expected<AnimationRef, ModelError> normalize(AnimationRef ref, const AnimationSpec& entry) {
  auto speed = setting(entry.supports_speed, "speed", ref.speed, 0.25F, 4.0F);
  if (!speed) return std::unexpected(std::move(speed.error()));
  auto intensity = setting(entry.supports_intensity, "intensity", ref.intensity, 0.0F, 2.0F);
  if (!intensity) return std::unexpected(std::move(intensity.error()));
  auto stagger = setting(entry.supports_stagger, "stagger", ref.stagger, 0.0F, 2.0F);
  if (!stagger) return std::unexpected(std::move(stagger.error()));
  ref.speed = *speed;
  ref.intensity = *intensity;
  ref.stagger = *stagger;
  return ref;
}

}  // namespace

std::string_view debug_name(AnimationKind kind) {
  switch (kind) {
    case AnimationKind::In: return "In";
    case AnimationKind::Out: return "Out";
    case AnimationKind::Combo: return "Combo";
  }
  return "In";
}

std::expected<AnimationRef, ModelError> AnimationRef::normalized_for(const AnimationSpec& entry) const& {
  return normalize(*this, entry);
}

std::expected<AnimationRef, ModelError> AnimationRef::normalized_for(const AnimationSpec& entry) && {
  return normalize(std::move(*this), entry);
}

std::string AnimationRef::debug() const {
  return fmt::format("AnimationRef {{ id: {:?}, speed: {}, intensity: {}, stagger: {} }}", id, core::format_f32(speed),
                     core::format_f32(intensity), core::format_f32(stagger));
}

std::span<const AnimationSpec> animation_specs() { return kAnimations; }

const AnimationSpec* animation_spec(std::string_view id) {
  const auto it = std::ranges::find(kAnimations, id, &AnimationSpec::id);
  return it == kAnimations.end() ? nullptr : &*it;
}

std::int64_t look_animation_window_ticks(std::int64_t duration, core::Rational rate) {
  const std::int64_t half = std::max<std::int64_t>(duration / 2, 1);
  if (rate.num == 0) return half;
  const double seconds_per_tick = static_cast<double>(rate.den) / static_cast<double>(rate.num);
  // Half a second in ticks, rounded up. The value is integral (or NaN or
  // infinite), so rounding only saturates.
  const std::int64_t window = std::max<std::int64_t>(core::round_to_i64(std::ceil(0.5 / seconds_per_tick)), 1);
  return std::min(window, half);
}

}  // namespace velmora::models
