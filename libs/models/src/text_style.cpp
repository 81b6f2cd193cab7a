#include "velmora/models/text_style.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "velmora/core/format.hpp"

namespace velmora::models {

namespace {

template <std::size_t N, typename E>
std::string_view style_name_in(const std::array<std::string_view, N>& names, E e) {
  const auto i = static_cast<std::size_t>(e);
  return i < N ? names[i] : std::string_view("?");
}

constexpr std::array<std::string_view, 4> kCaseNames = {"Normal", "Upper", "Lower", "Title"};
constexpr std::array<std::string_view, 3> kAlignHNames = {"Left", "Center", "Right"};
constexpr std::array<std::string_view, 3> kAlignVNames = {"Top", "Middle", "Bottom"};

using Check = std::expected<void, ModelError>;

auto range_check(std::string_view name, float min, float max) {
  return [name, min, max](float v) { return validate_text_range(name, v, min, max); };
}

std::string optional_style_debug(const auto& opt) {
  return opt ? fmt::format("Some({})", opt->debug()) : std::string("None");
}

}  // namespace

std::string_view debug_name(TextCase c) { return style_name_in(kCaseNames, c); }
std::string_view debug_name(TextAlignH a) { return style_name_in(kAlignHNames, a); }
std::string_view debug_name(TextAlignV a) { return style_name_in(kAlignVNames, a); }

std::expected<void, ModelError> validate_text_range(std::string_view name, float value, float min, float max) {
  // Written so that NaN fails too.
  if (std::isfinite(value) && value >= min && value <= max) return {};
  return std::unexpected(ModelError::invalid_parameter(
      fmt::format("{} must be in {}..={}", name, core::format_f32(min), core::format_f32(max))));
}

std::expected<void, ModelError> validate_text_letter_spacing(float value) {
  if (std::isfinite(value) && std::fabs(value) <= kTextMaxLetterSpacing) return {};
  const std::string bound = core::format_f32(kTextMaxLetterSpacing);
  return std::unexpected(ModelError::invalid_parameter(
      fmt::format("text letter spacing must be finite and within -{}..={} reference px", bound, bound)));
}

Check TextStyle::validate() const {
  for (const Check& ok :
       {size.validate_shape(), fill.validate_shape(), letter_spacing.validate_shape(), line_spacing.validate_shape()}) {
    if (!ok) return ok;
  }
  if (auto ok = size.for_each_value(range_check("text size", kTextMinPositive, kTextMaxSize)); !ok) return ok;
  if (auto ok = letter_spacing.for_each_value([](float v) { return validate_text_letter_spacing(v); }); !ok) return ok;
  if (auto ok = line_spacing.for_each_value(range_check("text line spacing", kTextMinPositive, kTextMaxLineSpacing));
      !ok) {
    return ok;
  }
  if (stroke) {
    if (auto ok = stroke->rgba.validate_shape(); !ok) return ok;
    if (auto ok = stroke->width.validate_shape(); !ok) return ok;
    if (auto ok = stroke->width.for_each_value(range_check("text stroke width", 0.0F, kTextMaxStrokeWidth)); !ok) {
      return ok;
    }
  }
  if (background) {
    if (auto ok = background->rgba.validate_shape(); !ok) return ok;
    if (auto ok = background->radius.validate_shape(); !ok) return ok;
    if (auto ok = background->radius.for_each_value(range_check("text background radius", 0.0F, 1.0F)); !ok) {
      return ok;
    }
  }
  if (shadow) {
    if (auto ok = shadow->rgba.validate_shape(); !ok) return ok;
    if (auto ok = shadow->blur.validate_shape(); !ok) return ok;
    if (auto ok = shadow->distance.validate_shape(); !ok) return ok;
    if (auto ok = shadow->blur.for_each_value(range_check("text shadow blur", 0.0F, 1.0F)); !ok) return ok;
    if (auto ok = shadow->distance.for_each_value(range_check("text shadow distance", 0.0F, kTextMaxShadowDistance));
        !ok) {
      return ok;
    }
  }
  return {};
}

std::string TextStroke::debug() const {
  return fmt::format("TextStroke {{ rgba: {}, width: {} }}", rgba.debug(), width.debug());
}

std::string TextBackground::debug() const {
  return fmt::format("TextBackground {{ rgba: {}, radius: {} }}", rgba.debug(), radius.debug());
}

std::string TextShadow::debug() const {
  return fmt::format("TextShadow {{ rgba: {}, blur: {}, distance: {} }}", rgba.debug(), blur.debug(), distance.debug());
}

std::string TextStyle::debug() const {
  return fmt::format(
      "TextStyle {{ font: {:?}, size: {}, bold: {}, italic: {}, underline: {}, case: {}, fill: {}, "
      "letter_spacing: {}, line_spacing: {}, align_h: {}, align_v: {}, wrap: {}, stroke: {}, background: {}, "
      "shadow: {}, effect_preset: {} }}",
      font, size.debug(), bold, italic, underline, debug_name(text_case), fill.debug(), letter_spacing.debug(),
      line_spacing.debug(), debug_name(align_h), debug_name(align_v), wrap, optional_style_debug(stroke),
      optional_style_debug(background), optional_style_debug(shadow),
      effect_preset ? fmt::format("Some({:?})", *effect_preset) : std::string("None"));
}

}  // namespace velmora::models
