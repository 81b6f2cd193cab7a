#include "wiring/catalog_registries.hpp"

namespace velmora::ui::text_presets {

models::Generator generator_for(const TextPreset& preset) {
  models::TextStyle style;
  style.font = preset.font_family;
  style.size = models::Param<float>::constant(preset.font_size);
  style.fill = models::Param<models::Rgba>::constant(
      models::Rgba{preset.fill[0], preset.fill[1], preset.fill[2], preset.fill[3]});
  style.letter_spacing = models::Param<float>::constant(0.0F);
  style.line_spacing = models::Param<float>::constant(1.2F);
  style.bold = false;
  style.italic = false;
  style.underline = false;
  style.text_case = models::TextCase::Normal;
  style.align_h = models::TextAlignH::Center;
  style.align_v = models::TextAlignV::Middle;
  style.wrap = true;
  return models::Generator::Text{preset.sample_text.empty() ? std::string("Title") : preset.sample_text,
                                 std::move(style)};
}

std::vector<std::pair<std::string, std::string>> animations_for(const TextPreset& preset) {
  std::vector<std::pair<std::string, std::string>> slots;
  for (const auto& [slot, animation] : {std::pair{"in", &preset.animation_in}, std::pair{"out", &preset.animation_out},
                                        std::pair{"combo", &preset.animation_combo}}) {
    if (animation->has_value() && !(*animation)->empty()) slots.emplace_back(slot, **animation);
  }
  return slots;
}

}  // namespace velmora::ui::text_presets
