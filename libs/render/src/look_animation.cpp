#include "look_animation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "velmora/models/animation.hpp"
#include "velmora/models/easing.hpp"

#include "bounce.hpp"

namespace velmora::render::animation {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kSlide = 0.18F;  // fraction of the canvas an entrance or exit travels
constexpr float kMinSpeed = 0.25F;
// A second of ticks when the rate has no numerator: no loop ever repeats.
constexpr float kEndlessSecond = 9.223372e18F;

using render::detail::bounce_out;

AnimationDelta delta(float offset_y, float scale, float rotation, float opacity) {
  return AnimationDelta{Vec2{0.0F, offset_y}, scale, rotation, opacity};
}

float unit_clamp(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

// Phase 0..1 of a loop of `period` ticks.
double loop_phase(double tick_f, std::int64_t period) {
  const auto p = static_cast<double>(period);
  double r = std::fmod(tick_f, p);
  if (r < 0.0) r += p;
  return r / p;
}

// Whether the slot's preset draws per character and so is not a layer motion.
bool is_text_preset(const models::AnimationRef& ref) {
  const models::AnimationSpec* entry = models::animation_spec(ref.id);
  return entry != nullptr && entry->text_only;
}

struct Windows {
  std::int64_t dur;
  std::int64_t window;
};

Windows windows_of(const models::Clip& clip, core::Rational rate) {
  const std::int64_t dur = std::max<std::int64_t>(clip.timeline.duration.value, 1);
  return Windows{dur, models::look_animation_window_ticks(dur, rate)};
}

// Linear progress of a running entrance, or nothing outside its window.
std::optional<float> entrance_progress(const Windows& w, float speed, std::int64_t tick, double tick_f) {
  const std::int64_t len = slot_length_ticks(w.dur, w.window, speed);
  if (tick >= len) return std::nullopt;
  return unit_clamp(tick_f / static_cast<double>(len));
}

std::optional<float> exit_progress(const Windows& w, float speed, std::int64_t tick, double tick_f) {
  const std::int64_t len = slot_length_ticks(w.dur, w.window, speed);
  const std::int64_t start = w.dur - len;
  if (tick < start) return std::nullopt;
  return unit_clamp((tick_f - static_cast<double>(start)) / static_cast<double>(std::max<std::int64_t>(len - 1, 1)));
}

float clamp_unit(float v) { return std::clamp(v, 0.0F, 1.0F); }

void apply(models::ClipTransform& t, const AnimationDelta& d) {
  t.position.x = t.position.x + d.offset.x;
  t.position.y = t.position.y + d.offset.y;
  t.scale.x = t.scale.x * d.scale;
  t.scale.y = t.scale.y * d.scale;
  t.rotation = t.rotation + d.rotation;
  t.opacity = std::clamp(t.opacity * d.opacity, 0.0F, 1.0F);
}

}  // namespace

AnimationDelta AnimationDelta::with_intensity(float k) const {
  const float c = std::isnan(k) ? 0.0F : std::clamp(k, 0.0F, 2.0F);
  return AnimationDelta{Vec2{0.0F, c * offset.y}, (scale - 1.0F) * c + 1.0F, c * rotation, (opacity - 1.0F) * c + 1.0F};
}

AnimationDelta entrance_delta(std::string_view id, float f) {
  if (id == "fade_in") return delta(0.0F, 1.0F, 0.0F, f);
  if (id == "slide_up") return delta(kSlide * (1.0F - f), 1.0F, 0.0F, f);
  if (id == "zoom_in") return delta(0.0F, 0.25F + 0.75F * f, 0.0F, f);
  if (id == "spin_in") return delta(0.0F, 0.5F + 0.5F * f, -360.0F * (1.0F - f), f);
  if (id == "bounce") return delta(kSlide * 0.35F * (1.0F - f), bounce_out(f), 0.0F, f);
  return AnimationDelta{};
}

AnimationDelta exit_delta(std::string_view id, float f) {
  if (id == "fade_out") return delta(0.0F, 1.0F, 0.0F, 1.0F - f);
  if (id == "slide_down") return delta(kSlide * f, 1.0F, 0.0F, 1.0F - f);
  if (id == "zoom_out") return delta(0.0F, 1.0F - 0.75F * f, 0.0F, 1.0F - f);
  if (id == "spin_out") return delta(0.0F, 1.0F - 0.5F * f, 360.0F * f, 1.0F - f);
  if (id == "drop") return delta(kSlide * 1.4F * f, 1.0F - 0.35F * f, 0.0F, 1.0F - f);
  return AnimationDelta{};
}

AnimationDelta combo_delta(std::string_view id, float x) {
  const float s = std::sin(2.0F * kPi * x);
  if (id == "pulse") return delta(0.0F, 1.0F + 0.08F * s, 0.0F, 1.0F);
  if (id == "rock") return delta(0.0F, 1.0F, 6.0F * s, 1.0F);
  if (id == "swing") return delta(0.0F, 1.0F, 12.0F * std::sin(kPi * x), 1.0F);
  if (id == "flicker") {
    const float e = 8.0F * x;
    return delta(0.0F, 1.0F, 0.0F, e - std::floor(e) < 0.5F ? 1.0F : 0.35F);
  }
  if (id == "breathe") return delta(0.0F, 1.0F + 0.05F * s, 0.0F, (std::sin(kPi * x) + 1.0F) * 0.15F * 0.5F + 0.85F);
  return AnimationDelta{};
}

std::int64_t slot_length_ticks(std::int64_t dur, std::int64_t window, float speed) {
  const float scaled = static_cast<float>(window) / std::fmax(speed, kMinSpeed);
  const std::int64_t len = std::max<std::int64_t>(1, core::round_to_i64(static_cast<double>(scaled)));
  return std::min(dur, len);
}

std::int64_t combo_period_ticks(core::Rational rate, float speed) {
  float second = kEndlessSecond;
  if (rate.num != 0) {
    // A zero denominator makes the second endless as well (saturated).
    const float fps = static_cast<float>(rate.num) / static_cast<float>(rate.den);
    second = static_cast<float>(std::max<std::int64_t>(1, core::round_to_i64(static_cast<double>(fps))));
  }
  const float period = second / std::fmax(speed, kMinSpeed);
  return std::max<std::int64_t>(1, core::round_to_i64(static_cast<double>(period)));
}

models::ClipTransform apply_look_animations(const models::Clip& clip, const models::ClipTransform& sampled,
                                            std::int64_t tick, core::Rational rate, double tick_f) {
  models::ClipTransform out = sampled;
  if (clip.animation_combo) {
    const models::AnimationRef& ref = *clip.animation_combo;
    if (is_text_preset(ref)) return out;
    const std::int64_t period = combo_period_ticks(rate, ref.speed);
    const auto x = static_cast<float>(loop_phase(tick_f, period));
    apply(out, combo_delta(ref.id, x).with_intensity(ref.intensity));
    return out;
  }

  const Windows w = windows_of(clip, rate);
  if (clip.animation_in && !is_text_preset(*clip.animation_in)) {
    const models::AnimationRef& ref = *clip.animation_in;
    if (const std::optional<float> p = entrance_progress(w, ref.speed, tick, tick_f)) {
      const float f = clamp_unit(models::Easing::ease_out().apply(*p));
      apply(out, entrance_delta(ref.id, f).with_intensity(ref.intensity));
    }
  }
  if (clip.animation_out && !is_text_preset(*clip.animation_out)) {
    const models::AnimationRef& ref = *clip.animation_out;
    if (const std::optional<float> p = exit_progress(w, ref.speed, tick, tick_f)) {
      const float f = clamp_unit(models::Easing::ease_in().apply(*p));
      apply(out, exit_delta(ref.id, f).with_intensity(ref.intensity));
    }
  }
  return out;
}

std::optional<TextAnimation> text_animation_at(const models::Clip& clip, std::int64_t tick, core::Rational rate,
                                               double tick_f) {
  if (clip.animation_combo) {
    const models::AnimationRef& ref = *clip.animation_combo;
    if (!is_text_preset(ref)) return std::nullopt;
    const std::int64_t period = combo_period_ticks(rate, ref.speed);
    return TextAnimation{ref.id, unit_clamp(loop_phase(tick_f, period)), ref.intensity, ref.stagger,
                         AnimationPhase::Combo};
  }
  const Windows w = windows_of(clip, rate);
  if (clip.animation_in && is_text_preset(*clip.animation_in)) {
    const models::AnimationRef& ref = *clip.animation_in;
    if (const std::optional<float> p = entrance_progress(w, ref.speed, tick, tick_f)) {
      return TextAnimation{ref.id, models::Easing::ease_out().apply(*p), ref.intensity, ref.stagger,
                           AnimationPhase::In};
    }
  }
  if (clip.animation_out && is_text_preset(*clip.animation_out)) {
    const models::AnimationRef& ref = *clip.animation_out;
    if (const std::optional<float> p = exit_progress(w, ref.speed, tick, tick_f)) {
      return TextAnimation{ref.id, models::Easing::ease_in().apply(*p), ref.intensity, ref.stagger,
                           AnimationPhase::Out};
    }
  }
  return std::nullopt;
}

}  // namespace velmora::render::animation
