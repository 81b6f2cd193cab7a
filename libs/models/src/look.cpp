#include "velmora/models/look.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "velmora/core/format.hpp"

namespace velmora::models {

namespace {

using core::format_f32;

struct BlendModeRow {
  BlendMode mode;
  std::string_view id;
  std::string_view label;
  std::string_view name;
};

constexpr std::array<BlendModeRow, 13> kBlendRows{{
    {BlendMode::Normal, "normal", "Normal", "Normal"},
    {BlendMode::Darken, "darken", "Darken", "Darken"},
    {BlendMode::Multiply, "multiply", "Multiply", "Multiply"},
    {BlendMode::ColorBurn, "color_burn", "Color Burn", "ColorBurn"},
    {BlendMode::Lighten, "lighten", "Lighten", "Lighten"},
    {BlendMode::Screen, "screen", "Screen", "Screen"},
    {BlendMode::ColorDodge, "color_dodge", "Color Dodge", "ColorDodge"},
    {BlendMode::Add, "add", "Add", "Add"},
    {BlendMode::Overlay, "overlay", "Overlay", "Overlay"},
    {BlendMode::SoftLight, "soft_light", "Soft Light", "SoftLight"},
    {BlendMode::HardLight, "hard_light", "Hard Light", "HardLight"},
    {BlendMode::Difference, "difference", "Difference", "Difference"},
    {BlendMode::Exclusion, "exclusion", "Exclusion", "Exclusion"},
}};

constexpr std::array<BlendMode, 13> kBlendModes = [] {
  std::array<BlendMode, 13> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = kBlendRows[i].mode;
  return out;
}();

const BlendModeRow& blend_row(BlendMode mode) {
  const auto i = static_cast<std::size_t>(mode);
  return i < kBlendRows.size() ? kBlendRows[i] : kBlendRows[0];
}

constexpr std::array<FilterSpec, 10> kFilters{{
    {"vivid", "Vivid"},
    {"warm", "Warm"},
    {"cool", "Cool"},
    {"mono", "Mono"},
    {"fade", "Fade"},
    {"chrome", "Chrome"},
    {"noir", "Noir"},
    {"sunset", "Sunset"},
    {"forest", "Forest"},
    {"berry", "Berry"},
}};

struct Channel {
  std::string_view name;
  Param<float> ColorAdjustments::*field;
  LookParam address;
  float min;
  float max;
};

constexpr std::array<Channel, 11> kChannels{{
    {"brightness", &ColorAdjustments::brightness, LookParam::AdjustBrightness, -1.0F, 1.0F},
    {"contrast", &ColorAdjustments::contrast, LookParam::AdjustContrast, -1.0F, 1.0F},
    {"saturation", &ColorAdjustments::saturation, LookParam::AdjustSaturation, -1.0F, 1.0F},
    {"exposure", &ColorAdjustments::exposure, LookParam::AdjustExposure, -1.0F, 1.0F},
    {"temperature", &ColorAdjustments::temperature, LookParam::AdjustTemperature, -1.0F, 1.0F},
    {"tint", &ColorAdjustments::tint, LookParam::AdjustTint, -1.0F, 1.0F},
    {"hue", &ColorAdjustments::hue, LookParam::AdjustHue, -1.0F, 1.0F},
    {"highlights", &ColorAdjustments::highlights, LookParam::AdjustHighlights, -1.0F, 1.0F},
    {"shadows", &ColorAdjustments::shadows, LookParam::AdjustShadows, -1.0F, 1.0F},
    {"sharpness", &ColorAdjustments::sharpness, LookParam::AdjustSharpness, 0.0F, 1.0F},
    {"vignette", &ColorAdjustments::vignette, LookParam::AdjustVignette, 0.0F, 1.0F},
}};

const Channel* channel_row(LookParam param) {
  const auto it = std::ranges::find(kChannels, param, &Channel::address);
  return it == kChannels.end() ? nullptr : &*it;
}

// Shape first, then each value in list order: NaN and infinities fail, and
// so does a constant outside min..=max.
template <typename Message>
std::expected<void, ModelError> check_look_range(const Param<float>& param, float min, float max, Message&& message) {
  if (auto ok = param.validate_shape(); !ok) return ok;
  return param.for_each_value_past_range([&](float v) -> std::expected<void, ModelError> {
    if (std::isfinite(v) && min <= v && v <= max) return {};
    return std::unexpected(ModelError::invalid_parameter(message(v)));
  });
}

// True when the UTF-8 text holds only Unicode white space. Bytes that are not
// valid UTF-8 count as content.
bool is_blank_path(std::string_view text) {
  // ICU walks i32 offsets; no real path comes near that length.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0 || !u_isUWhiteSpace(c)) return false;
  }
  return true;
}

}  // namespace

std::expected<void, ModelError> validate_adjust_param(std::string_view name, const Param<float>& param, float min,
                                                      float max) {
  return check_look_range(param, min, max, [&](float v) {
    return fmt::format("{} = {} out of range [{}, {}]", name, format_f32(v), format_f32(min), format_f32(max));
  });
}

std::expected<void, ModelError> validate_unit_param(std::string_view name, const Param<float>& param) {
  return check_look_range(param, 0.0F, 1.0F,
                          [&](float v) { return fmt::format("{} = {} out of range [0, 1]", name, format_f32(v)); });
}

float keep_within(float value, float min, float max) {
  return std::clamp(std::isfinite(value) ? value : 0.0F, min, max);
}

float sample_within(const Param<float>& param, double tick, float min, float max) {
  return keep_within(param.sample_at(tick), min, max);
}

std::expected<void, ModelError> ColorAdjustments::validate() const {
  for (const Channel& c : kChannels) {
    if (auto ok = validate_adjust_param(c.name, this->*c.field, c.min, c.max); !ok) return ok;
  }
  return {};
}

bool ColorAdjustments::is_neutral() const {
  return std::ranges::all_of(kChannels, [&](const Channel& c) {
    const float* v = (this->*c.field).constant_value();
    return v != nullptr && *v == 0.0F;
  });
}

std::array<float, 11> ColorAdjustments::sample_at(double tick) const {
  std::array<float, 11> out{};
  for (std::size_t i = 0; i < kChannels.size(); ++i) {
    const Channel& c = kChannels[i];
    out[i] = sample_within(this->*c.field, tick, c.min, c.max);
  }
  return out;
}

Param<float>* ColorAdjustments::channel(LookParam param) {
  const Channel* c = channel_row(param);
  return c != nullptr ? &(this->*c->field) : nullptr;
}

const Param<float>* ColorAdjustments::channel(LookParam param) const {
  const Channel* c = channel_row(param);
  return c != nullptr ? &(this->*c->field) : nullptr;
}

std::expected<void, ModelError> ColorAdjustments::shift_ticks(std::int64_t delta) {
  return shift_ticks_together(delta, brightness, contrast, saturation, exposure, temperature, tint, hue, highlights,
                              shadows, sharpness, vignette);
}

std::string ColorAdjustments::debug() const {
  std::string out = "ColorAdjustments { ";
  bool first = true;
  for (const Channel& c : kChannels) {
    if (!first) out += ", ";
    first = false;
    out += fmt::format("{}: {}", c.name, (this->*c.field).debug());
  }
  return out + " }";
}

std::span<const BlendMode> blend_modes() { return kBlendModes; }
std::string_view blend_mode_id(BlendMode mode) { return blend_row(mode).id; }
std::string_view blend_mode_label(BlendMode mode) { return blend_row(mode).label; }
std::string_view debug_name(BlendMode mode) { return blend_row(mode).name; }

std::optional<BlendMode> blend_mode_from_id(std::string_view id) {
  const auto it = std::ranges::find(kBlendRows, id, &BlendModeRow::id);
  if (it == kBlendRows.end()) return std::nullopt;
  return it->mode;
}

std::span<const FilterSpec> filter_specs() { return kFilters; }

const FilterSpec* filter_spec(std::string_view id) {
  const auto it = std::ranges::find(kFilters, id, &FilterSpec::id);
  return it == kFilters.end() ? nullptr : &*it;
}

std::expected<void, ModelError> Filter::validate() const {
  if (filter_spec(id) == nullptr) {
    return std::unexpected(ModelError::invalid_parameter(fmt::format("unknown filter '{}'", id)));
  }
  return validate_unit_param("filter intensity", intensity);
}

float Filter::intensity_at(double tick) const { return sample_within(intensity, tick, 0.0F, 1.0F); }

std::expected<void, ModelError> Filter::shift_ticks(std::int64_t delta) { return intensity.shift_ticks(delta); }

std::string Filter::debug() const { return fmt::format("Filter {{ id: {:?}, intensity: {} }}", id, intensity.debug()); }

std::expected<void, ModelError> Lut::validate() const {
  if (is_blank_path(path)) return std::unexpected(ModelError::invalid_parameter("empty LUT path"));
  return validate_unit_param("LUT intensity", intensity);
}

float Lut::intensity_at(double tick) const { return sample_within(intensity, tick, 0.0F, 1.0F); }

std::expected<void, ModelError> Lut::shift_ticks(std::int64_t delta) { return intensity.shift_ticks(delta); }

std::string Lut::debug() const { return fmt::format("Lut {{ path: {:?}, intensity: {} }}", path, intensity.debug()); }

}  // namespace velmora::models
