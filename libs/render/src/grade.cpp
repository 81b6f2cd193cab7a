#include "grade.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace velmora::render::grade {

namespace {

struct Preset {
  std::string_view id;
  GradeRecipe recipe;
};

// brightness, contrast, saturation, exposure, temperature, tint, hue,
// highlights, shadows, sharpness, vignette.
constexpr std::array<Preset, 10> kPresets = {{
    {"vivid", {0.0F, 0.15F, 0.45F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
    {"warm", {0.05F, 0.0F, 0.0F, 0.0F, 0.4F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
    {"cool", {0.0F, 0.0F, 0.0F, 0.0F, -0.4F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
    {"mono", {0.0F, 0.1F, -1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
    {"fade", {0.1F, -0.3F, -0.2F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
    {"chrome", {0.05F, 0.25F, 0.1F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
    {"noir", {-0.05F, 0.35F, -1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
    {"sunset", {0.0F, 0.0F, 0.15F, 0.0F, 0.5F, 0.1F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
    {"forest", {0.03F, 0.0F, 0.2F, 0.0F, 0.0F, -0.25F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
    {"berry", {0.0F, 0.0F, 0.25F, 0.0F, -0.1F, 0.35F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
}};

// Sharpness and vignette (the last two) are one-sided.
constexpr std::size_t kFirstOneSided = 9;

float limit(std::size_t channel, float value) {
  if (!std::isfinite(value)) return 0.0F;
  const float lo = channel >= kFirstOneSided ? 0.0F : -1.0F;
  return std::clamp(value, lo, 1.0F);
}

}  // namespace

std::optional<GradeRecipe> preset_recipe(std::string_view filter_id) {
  for (const Preset& p : kPresets) {
    if (p.id == filter_id) return p.recipe;
  }
  return std::nullopt;
}

std::optional<ColorGrade> resolve_color_grade_at(const models::Filter* filter, const models::ColorAdjustments& adjust,
                                                 std::int64_t tick) {
  const auto t = static_cast<double>(tick);
  float weight = 0.0F;
  GradeRecipe recipe{};
  if (filter != nullptr) {
    weight = filter->intensity_at(t);
    if (const std::optional<GradeRecipe> r = preset_recipe(filter->id)) recipe = *r;
  }

  // Each channel already kept to its range; the sum with the recipe is kept too.
  const std::array<float, ColorGrade::kChannels> user = adjust.sample_at(t);
  std::array<float, ColorGrade::kChannels> out{};
  bool any = false;
  for (std::size_t c = 0; c < ColorGrade::kChannels; ++c) {
    out[c] = limit(c, recipe[c] * weight + user[c]);
    any = any || out[c] != 0.0F;
  }
  if (!any) return std::nullopt;
  return ColorGrade::from_channels(out);
}

}  // namespace velmora::render::grade
