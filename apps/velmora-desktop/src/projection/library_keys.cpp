#include "projection/library_keys.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "velmora/core/json_write.hpp"
#include "velmora/core/time.hpp"
#include "velmora/decoder/animation.hpp"

namespace velmora::projection {

namespace {

using models::ClipParam;
using models::LookParam;
using models::Param;
using models::ParamValue;
using models::StyleParam;
using models::TextParam;

constexpr std::array<std::string_view, 6> kAudioExtensions{"mp3", "wav", "m4a", "aac", "ogg", "flac"};
constexpr std::array<std::string_view, 15> kMediaExtensions{"mp4", "mov", "mkv",  "m4v", "webm", "mp3",  "wav", "m4a",
                                                            "aac", "ogg", "flac", "png", "jpg",  "jpeg", "webp"};

// The lower-cased extension of the path's file name, or nothing.
std::optional<std::string> file_extension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view ext = name.substr(dot + 1);
  if (ext.empty() || !core::json::is_valid_utf8(ext)) return std::nullopt;
  std::string lower(ext);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

template <std::size_t N>
bool extension_in(std::string_view path, const std::array<std::string_view, N>& accepted) {
  const std::optional<std::string> ext = file_extension(path);
  return ext && std::find(accepted.begin(), accepted.end(), *ext) != accepted.end();
}

// Rounded half away from zero, saturating; NaN gives 0.
std::int64_t drop_round(double value) { return core::round_to_i64(value); }

std::int64_t drop_floor(double value) { return std::isnan(value) ? 0 : core::round_to_i64(std::floor(value)); }

// A packed channel pair: rounded, kept to 0..65535, NaN as 0.
std::uint16_t channel_pair(float value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::uint16_t>(std::clamp<double>(std::round(static_cast<double>(value)), 0.0, 65535.0));
}

enum class KeyValue : std::uint8_t { Scalar, Vec2, Color };

struct ParamKey {
  std::string_view key;
  ClipParam param;
  KeyValue value;
};

constexpr std::array<ParamKey, 48> kParamKeys{{
    {"position", ClipParam::position(), KeyValue::Vec2},
    {"anchor", ClipParam::anchor_point(), KeyValue::Vec2},
    {"rotation", ClipParam::rotation(), KeyValue::Scalar},
    {"opacity", ClipParam::opacity(), KeyValue::Scalar},
    {"volume", ClipParam::volume(), KeyValue::Scalar},
    {"pan", ClipParam::pan(), KeyValue::Scalar},
    {"text_size", ClipParam::text(TextParam::Size), KeyValue::Scalar},
    {"text_fill", ClipParam::text(TextParam::Fill), KeyValue::Color},
    {"text_letter_spacing", ClipParam::text(TextParam::LetterSpacing), KeyValue::Scalar},
    {"text_line_spacing", ClipParam::text(TextParam::LineSpacing), KeyValue::Scalar},
    {"text_stroke_width", ClipParam::text(TextParam::StrokeWidth), KeyValue::Scalar},
    {"text_stroke_color", ClipParam::text(TextParam::StrokeColor), KeyValue::Color},
    {"text_shadow_blur", ClipParam::text(TextParam::ShadowBlur), KeyValue::Scalar},
    {"text_shadow_distance", ClipParam::text(TextParam::ShadowDistance), KeyValue::Scalar},
    {"text_shadow_color", ClipParam::text(TextParam::ShadowColor), KeyValue::Color},
    {"text_background_color", ClipParam::text(TextParam::BackgroundColor), KeyValue::Color},
    {"text_background_radius", ClipParam::text(TextParam::BackgroundRadius), KeyValue::Scalar},
    {"look_filter_intensity", ClipParam::look(LookParam::FilterIntensity), KeyValue::Scalar},
    {"look_lut_intensity", ClipParam::look(LookParam::LutIntensity), KeyValue::Scalar},
    {"look_adjust_brightness", ClipParam::look(LookParam::AdjustBrightness), KeyValue::Scalar},
    {"look_adjust_contrast", ClipParam::look(LookParam::AdjustContrast), KeyValue::Scalar},
    {"look_adjust_saturation", ClipParam::look(LookParam::AdjustSaturation), KeyValue::Scalar},
    {"look_adjust_exposure", ClipParam::look(LookParam::AdjustExposure), KeyValue::Scalar},
    {"look_adjust_temperature", ClipParam::look(LookParam::AdjustTemperature), KeyValue::Scalar},
    {"look_adjust_tint", ClipParam::look(LookParam::AdjustTint), KeyValue::Scalar},
    {"look_adjust_hue", ClipParam::look(LookParam::AdjustHue), KeyValue::Scalar},
    {"look_adjust_highlights", ClipParam::look(LookParam::AdjustHighlights), KeyValue::Scalar},
    {"look_adjust_shadows", ClipParam::look(LookParam::AdjustShadows), KeyValue::Scalar},
    {"look_adjust_sharpness", ClipParam::look(LookParam::AdjustSharpness), KeyValue::Scalar},
    {"look_adjust_vignette", ClipParam::look(LookParam::AdjustVignette), KeyValue::Scalar},
    {"look_mask_feather", ClipParam::look(LookParam::MaskFeather), KeyValue::Scalar},
    {"look_mask_center", ClipParam::look(LookParam::MaskCenter), KeyValue::Vec2},
    {"look_mask_size", ClipParam::look(LookParam::MaskSize), KeyValue::Vec2},
    {"look_mask_rotation", ClipParam::look(LookParam::MaskRotation), KeyValue::Scalar},
    {"look_mask_roundness", ClipParam::look(LookParam::MaskRoundness), KeyValue::Scalar},
    {"look_chroma_strength", ClipParam::look(LookParam::ChromaStrength), KeyValue::Scalar},
    {"look_chroma_shadow", ClipParam::look(LookParam::ChromaShadow), KeyValue::Scalar},
    {"style_shadow_color", ClipParam::style(StyleParam::ShadowColor), KeyValue::Color},
    {"style_shadow_offset", ClipParam::style(StyleParam::ShadowOffset), KeyValue::Vec2},
    {"style_shadow_blur", ClipParam::style(StyleParam::ShadowBlur), KeyValue::Scalar},
    {"style_glow_color", ClipParam::style(StyleParam::GlowColor), KeyValue::Color},
    {"style_glow_radius", ClipParam::style(StyleParam::GlowRadius), KeyValue::Scalar},
    {"style_glow_intensity", ClipParam::style(StyleParam::GlowIntensity), KeyValue::Scalar},
    {"style_outline_color", ClipParam::style(StyleParam::OutlineColor), KeyValue::Color},
    {"style_outline_width", ClipParam::style(StyleParam::OutlineWidth), KeyValue::Scalar},
    {"style_background_color", ClipParam::style(StyleParam::BackgroundColor), KeyValue::Color},
    {"style_background_padding", ClipParam::style(StyleParam::BackgroundPadding), KeyValue::Scalar},
    {"style_background_radius", ClipParam::style(StyleParam::BackgroundRadius), KeyValue::Scalar},
}};

// A shape tile dropped on the timeline: white, 200 x 200, square corners, no stroke.
models::Generator::Shape preview_shape(models::Shape shape) {
  models::Generator::Shape out{.shape = std::move(shape)};
  out.rgba = Param<models::Rgba>::constant({255, 255, 255, 255});
  out.width = Param<float>::constant(200.0F);
  out.height = Param<float>::constant(200.0F);
  out.corner_radius = Param<float>::constant(0.0F);
  return out;
}

void add_missing_block(models::LayerStyles& styles, StyleParam param) {
  switch (param) {
    case StyleParam::ShadowColor:
    case StyleParam::ShadowOffset:
    case StyleParam::ShadowBlur:
      if (!styles.shadow) {
        styles.shadow = models::LayerShadow{Param<models::Rgba>::constant({0, 0, 0, 128}),
                                            Param<models::Vec2>::constant({4.0F, 4.0F}), Param<float>::constant(8.0F)};
      }
      return;
    case StyleParam::GlowColor:
    case StyleParam::GlowRadius:
    case StyleParam::GlowIntensity:
      if (!styles.glow) {
        styles.glow = models::LayerGlow{Param<models::Rgba>::constant({255, 255, 255, 255}),
                                        Param<float>::constant(12.0F), Param<float>::constant(1.0F)};
      }
      return;
    case StyleParam::OutlineColor:
    case StyleParam::OutlineWidth:
      if (!styles.outline) {
        styles.outline =
            models::LayerOutline{Param<models::Rgba>::constant({255, 255, 255, 255}), Param<float>::constant(4.0F)};
      }
      return;
    case StyleParam::BackgroundColor:
    case StyleParam::BackgroundPadding:
    case StyleParam::BackgroundRadius:
      if (!styles.background) {
        styles.background = models::LayerBackground{Param<models::Rgba>::constant({0, 0, 0, 255}),
                                                    Param<float>::constant(12.0F), Param<float>::constant(0.0F)};
      }
      return;
  }
}

// Replaces the addressed field by a constant; the block is present.
void set_style_constant(models::LayerStyles& styles, StyleParam param, const ParamValue& value) {
  if (const float* scalar = value.as_scalar()) {
    if (auto field = models::style_scalar_mut(styles, param)) (*field)->set_constant(*scalar);
  } else if (const models::Vec2* pair = value.as_vec2()) {
    if (auto field = models::style_vec2_mut(styles, param)) (*field)->set_constant(*pair);
  } else if (const models::Rgba* color = value.as_color()) {
    if (auto field = models::style_color_mut(styles, param)) (*field)->set_constant(*color);
  }
}

}  // namespace

bool audio_extension(std::string_view path) { return extension_in(path, kAudioExtensions); }

bool media_extension_supported(std::string_view path) { return extension_in(path, kMediaExtensions); }

std::optional<DropTarget> os_drop_timeline_target(const DropTargetInputs& ui, float x, float y) {
  if (ui.launch_screen_open || ui.preview_maximized) return std::nullopt;
  if (!(ui.drop_width > 0.0F) || !(ui.drop_height > 0.0F)) return std::nullopt;
  if (!(x >= ui.drop_x && x < ui.drop_x + ui.drop_width && y >= ui.drop_y && y < ui.drop_y + ui.drop_height)) {
    return std::nullopt;
  }
  if (!(ui.lane_height > 0.0F) || !(ui.zoom > 0.0F)) return std::nullopt;
  const double tick_f = (static_cast<double>(x) - ui.origin_x - ui.viewport_x) / ui.zoom;
  const std::int64_t tick = std::max<std::int64_t>(drop_round(tick_f), 0);
  const std::int64_t row = drop_floor((static_cast<double>(y) - ui.origin_y - ui.viewport_y) / ui.lane_height);
  return DropTarget{.track_index = row - 1, .tick = tick};
}

std::optional<models::Generator> generator_from_key(std::string_view key) {
  using G = models::Generator;
  std::optional<G> out;
  constexpr std::string_view kSticker = "sticker:";
  if (key == "text") {
    out.emplace(G::Text{.content = "Title", .style = models::TextStyle{}});
  } else if (key == "solid") {
    out.emplace(G::SolidColor{.rgba = {30, 30, 30, 255}});
  } else if (key == "rect") {
    out.emplace(preview_shape(models::Shape::rectangle()));
  } else if (key == "ellipse") {
    out.emplace(preview_shape(models::Shape::ellipse()));
  } else if (key.starts_with(kSticker)) {
    const std::string_view id = key.substr(kSticker.size());
    if (!id.empty() && models::sticker_spec(id) != nullptr) out.emplace(G::Sticker{.asset = std::string(id)});
  } else if (key.starts_with("effect:")) {
    out.emplace(G::Effect{});
  }
  return out;
}

std::optional<Image> sticker_thumbnail(const models::StickerSpec& sticker) {
  auto frames = decoder::decode_animation(sticker.bytes);
  if (!frames || frames->empty()) return std::nullopt;
  return Image{std::make_shared<const core::RgbaImage>(std::move(frames->front().image))};
}

models::Rgba color_from_ui(float x, float y) {
  const std::uint16_t high = channel_pair(x);
  const std::uint16_t low = channel_pair(y);
  return {static_cast<std::uint8_t>(high >> 8U), static_cast<std::uint8_t>(high & 0xFFU),
          static_cast<std::uint8_t>(low >> 8U), static_cast<std::uint8_t>(low & 0xFFU)};
}

std::optional<std::pair<ClipParam, ParamValue>> clip_param_value(std::string_view key, float x, float y) {
  if (key == "scale") {
    if (x == y) return std::pair{ClipParam::scale(), ParamValue::scalar(x)};
    return std::pair{ClipParam::scale(), ParamValue::vec2({x, y})};
  }
  if (key == "crop") return std::pair{ClipParam::crop(), ParamValue::rect({x, y, 1.0F, 1.0F})};
  for (const ParamKey& entry : kParamKeys) {
    if (entry.key != key) continue;
    switch (entry.value) {
      case KeyValue::Scalar: return std::pair{entry.param, ParamValue::scalar(x)};
      case KeyValue::Vec2: return std::pair{entry.param, ParamValue::vec2({x, y})};
      case KeyValue::Color: return std::pair{entry.param, ParamValue::color(color_from_ui(x, y))};
    }
  }
  return std::nullopt;
}

bool set_style_block(models::LayerStyles& styles, std::string_view block, bool on) {
  if (block == "shadow") {
    styles.shadow.reset();
    if (on) add_missing_block(styles, StyleParam::ShadowBlur);
  } else if (block == "glow") {
    styles.glow.reset();
    if (on) add_missing_block(styles, StyleParam::GlowRadius);
  } else if (block == "outline") {
    styles.outline.reset();
    if (on) add_missing_block(styles, StyleParam::OutlineWidth);
  } else if (block == "background") {
    styles.background.reset();
    if (on) add_missing_block(styles, StyleParam::BackgroundPadding);
  } else {
    return false;
  }
  return true;
}

bool apply_style_preview_constant(models::LayerStyles& styles, std::string_view key, std::int64_t tick, float x,
                                  float y) {
  if (key == "style_shadow_offset_x" || key == "style_shadow_offset_y") {
    const models::Vec2 current =
        styles.shadow ? styles.shadow->offset.sample_at(static_cast<double>(tick)) : models::Vec2{4.0F, 4.0F};
    const bool is_x = key == "style_shadow_offset_x";
    return apply_style_preview_constant(styles, "style_shadow_offset", tick, is_x ? x : current.x,
                                        is_x ? current.y : x);
  }
  const std::optional<std::pair<ClipParam, ParamValue>> found = clip_param_value(key, x, y);
  if (!found || found->first.style_param() == nullptr) return false;
  const StyleParam param = *found->first.style_param();
  add_missing_block(styles, param);
  set_style_constant(styles, param, found->second);
  return true;
}

}  // namespace velmora::projection
