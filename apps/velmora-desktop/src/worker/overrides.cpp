#include "worker/overrides.hpp"

#include <array>

#include "projection/library_keys.hpp"
#include "velmora/core/log.hpp"
#include "worker/handlers_clip.hpp"
#include "worker/handlers_frame.hpp"

namespace velmora::worker {
namespace {
std::optional<models::ClipId> clip_id(const std::string& text, std::string_view what) {
  return read_id<models::ClipId>(text, what, kOverridesTarget);
}

// UTF-8 of the white space code points above ASCII.
constexpr std::array<std::string_view, 19> kWideSpaces{
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};

std::size_t space_prefix(std::string_view text) {
  if (!text.empty() && std::string_view(" \t\n\v\f\r").find(text.front()) != std::string_view::npos) return 1;
  for (std::string_view w : kWideSpaces) {
    if (text.starts_with(w)) return w.size();
  }
  return 0;
}

std::size_t space_suffix(std::string_view text) {
  if (!text.empty() && std::string_view(" \t\n\v\f\r").find(text.back()) != std::string_view::npos) return 1;
  for (std::string_view w : kWideSpaces) {
    if (text.ends_with(w)) return w.size();
  }
  return 0;
}
}  // namespace

std::string trim_unicode_space(std::string_view text) {
  while (std::size_t n = space_prefix(text)) text.remove_prefix(n);
  while (std::size_t n = space_suffix(text)) text.remove_suffix(n);
  return std::string(text);
}

void apply_transform_override(engine::Engine& engine, const std::string& clip, const models::ClipTransform& transform) {
  if (auto id = clip_id(clip, "transform override"))
    engine.transform_override = engine::TransformOverride{*id, transform};
}

void apply_look_override(engine::Engine& engine, const std::string& clip, const std::string& filter, float intensity,
                         const models::ColorAdjustments& adjust) {
  auto id = clip_id(clip, "look override");
  if (!id) return;
  std::optional<models::Filter> look_filter;
  if (std::string name = trim_unicode_space(filter); !name.empty()) {
    const float amount = models::keep_within(intensity, 0.0F, 1.0F);
    look_filter = models::Filter{std::move(name), models::Param<float>::constant(amount)};
  }
  engine.set_look_override(engine::LookOverride{*id, std::move(look_filter), sanitize_adjustments(adjust)});
}

models::ColorAdjustments sanitize_adjustments(const models::ColorAdjustments& adjust) {
  // The model samples each channel and keeps it to its range, in declaration order.
  const std::array<float, 11> sampled = adjust.sample_at(0.0);
  models::ColorAdjustments out;
  const std::array<models::Param<float>*, 11> channels{
      &out.brightness, &out.contrast,   &out.saturation, &out.exposure,  &out.temperature, &out.tint,
      &out.hue,        &out.highlights, &out.shadows,    &out.sharpness, &out.vignette};
  for (std::size_t i = 0; i < channels.size(); ++i) *channels[i] = models::Param<float>::constant(sampled[i]);
  return out;
}

bool apply_styles_override(engine::Engine& engine, const msg::StylesOverride& preview) {
  const std::string_view operation = preview.colour ? "preview-clip-style-color" : "preview-clip-style";
  const models::Clip* clip = inspector_clip(engine, preview.clip, operation);
  if (clip == nullptr) return false;
  models::LayerStyles styles = clip->styles;
  if (!projection::apply_style_preview_constant(styles, preview.key, clip->animation_tick(preview.tick), preview.x,
                                                preview.y)) {
    core::log::error(kInspectorTarget, fmt::format("{} ignored: unknown key", operation), {{"key", preview.key}});
    return false;
  }
  engine.set_styles_override(engine::StylesOverride{clip->id, std::move(styles)});
  return true;
}

void apply_generator_override(engine::Engine& engine, const std::string& clip, const models::Generator& generator) {
  if (auto id = clip_id(clip, "generator override")) {
    engine.set_generator_override(engine::GeneratorOverride{*id, generator});
  }
}

}  // namespace velmora::worker
