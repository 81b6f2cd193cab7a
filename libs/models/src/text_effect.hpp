#pragma once
// Named text effect presets: ready-made stroke, shadow and background
// treatments that a text style takes over when its preset is resolved.

#include <optional>
#include <span>
#include <string_view>

#include "velmora/models/text_style.hpp"

namespace velmora::models {

struct TextEffectSpec {
  std::string_view id;     // what TextStyle::effect_preset names
  std::string_view label;  // display name
  // Treatments with constant parameters; absent ones are removed from the style.
  std::optional<TextStroke> stroke;
  std::optional<TextShadow> shadow;
  std::optional<TextBackground> background;
};

// Every preset, in the order lists show them.
std::span<const TextEffectSpec> text_effect_specs();

// The entry whose id equals `id` byte for byte, or nullptr.
const TextEffectSpec* text_effect_spec(std::string_view id);

}  // namespace velmora::models
