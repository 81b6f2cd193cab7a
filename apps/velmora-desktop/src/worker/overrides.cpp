#include "worker/overrides.hpp"

#include <algorithm>
#include <cmath>

#include "velmora/core/log.hpp"
#include "worker/ids.hpp"

namespace velmora::worker {
namespace {
constexpr const char* kTarget = "velmora_desktop::preview_worker::live_override";

std::optional<models::ClipId> clip_id(const std::string& text, std::string_view what) {
  auto id = parse_id(text);
  if (!id) {
    core::log::error(kTarget, fmt::format("{} ignored: unparsable clip id", what), {{"clip", text}});
    return std::nullopt;
  }
  return models::ClipId(*id);
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}
}  // namespace

void apply_transform_override(engine::Engine& engine, const std::string& clip, const models::ClipTransform& transform) {
  if (auto id = clip_id(clip, "transform override"))
    engine.transform_override = engine::TransformOverride{*id, transform};
}

void apply_look_override(engine::Engine& engine, const std::string& clip, const std::string& filter, float intensity,
                         const models::ColorAdjustments& adjust) {
  auto id = clip_id(clip, "look override");
  if (!id) return;
  std::optional<models::Filter> look_filter;
  if (std::string name = trimmed(filter); !name.empty()) {
    const float amount = std::isnan(intensity) ? 0.0F : std::clamp(intensity, 0.0F, 1.0F);
    look_filter = models::Filter{std::move(name), models::Param<float>::constant(amount)};
  }
  engine.set_look_override(engine::LookOverride{*id, std::move(look_filter), adjust});
}

void apply_styles_override(engine::Engine& engine, const std::string& clip, const models::LayerStyles& styles) {
  if (auto id = clip_id(clip, "styles override")) engine.set_styles_override(engine::StylesOverride{*id, styles});
}

void apply_generator_override(engine::Engine& engine, const std::string& clip, const models::Generator& generator) {
  if (auto id = clip_id(clip, "generator override")) {
    engine.set_generator_override(engine::GeneratorOverride{*id, generator});
  }
}

}  // namespace velmora::worker
