#include "text_effect.hpp"

#include <algorithm>
#include <array>

namespace velmora::models {

namespace {

TextStroke stroke(Rgba rgba, float width) { return {Param<Rgba>::constant(rgba), Param<float>::constant(width)}; }

TextShadow shadow(Rgba rgba, float blur, float distance) {
  return {Param<Rgba>::constant(rgba), Param<float>::constant(blur), Param<float>::constant(distance)};
}

// Built on first use (the treatments hold keyframe lists, so they are not
// constant expressions); immutable afterwards.
const std::array<TextEffectSpec, 6>& catalogue() {
  static const std::array<TextEffectSpec, 6> specs{{
      {"neon", "Neon", stroke({57, 255, 20, 255}, 4.0F), shadow({57, 255, 20, 200}, 0.35F, 0.0F), std::nullopt},
      {"shadow", "Shadow", std::nullopt, shadow({0, 0, 0, 230}, 0.15F, 8.0F), std::nullopt},
      {"outline", "Outline", stroke({0, 0, 0, 255}, 8.0F), std::nullopt, std::nullopt},
      {"glow", "Glow", std::nullopt, shadow({255, 255, 255, 220}, 0.4F, 0.0F), std::nullopt},
      {"retro", "Retro", stroke({255, 140, 60, 255}, 5.0F), shadow({120, 40, 160, 255}, 0.05F, 10.0F), std::nullopt},
      {"chrome", "Chrome", stroke({230, 230, 240, 255}, 3.0F), shadow({40, 60, 90, 200}, 0.2F, 6.0F), std::nullopt},
  }};
  return specs;
}

}  // namespace

std::span<const TextEffectSpec> text_effect_specs() { return catalogue(); }

const TextEffectSpec* text_effect_spec(std::string_view id) {
  const auto& specs = catalogue();
  const auto it = std::ranges::find(specs, id, &TextEffectSpec::id);
  return it == specs.end() ? nullptr : &*it;
}

}  // namespace velmora::models
