#include "projection/helpers.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "velmora/core/json_write.hpp"
#include "velmora/models/effects.hpp"
#include "velmora/models/retiming.hpp"
#include "velmora/models/sticker.hpp"
#include "velmora/models/text.hpp"
#include "velmora/models/text_style.hpp"

namespace velmora::projection {

namespace {

__extension__ typedef unsigned __int128 TrimWide;

struct PaletteEntry {
  std::string_view name;
  Color color;
};

constexpr std::array<PaletteEntry, 8> kMarkerPalette{{
    {"teal", {0, 229, 199, 255}},
    {"blue", {74, 158, 245, 255}},
    {"purple", {167, 123, 245, 255}},
    {"pink", {245, 111, 192, 255}},
    {"red", {245, 90, 90, 255}},
    {"orange", {245, 154, 60, 255}},
    {"yellow", {240, 208, 74, 255}},
    {"green", {111, 216, 94, 255}},
}};

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_sub_overflow(a, b, &out)) {
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return out;
}

// The file name without its extension, when the path has one that is
// well-formed text.
std::optional<std::string> valid_stem(std::string_view path) {
  const std::string_view stem = file_stem(path);
  if (stem.empty() || !core::json::is_valid_utf8(stem)) return std::nullopt;
  return std::string(stem);
}

// Room in media ticks converted to timeline ticks, never overshooting the
// source when the rates differ.
std::int64_t room_to_timeline(std::int64_t r, bool same_rate, std::int64_t a, std::int64_t b, std::int64_t g,
                              std::int64_t h) {
  if (a <= 0 || b <= 0) return 0;
  if (same_rate) return r;
  const auto ur = static_cast<TrimWide>(r);
  const TrimWide ah = static_cast<TrimWide>(a) * static_cast<TrimWide>(h);
  const TrimWide gb = static_cast<TrimWide>(g) * static_cast<TrimWide>(b);
  TrimWide n = (ah * ur + gb / 2) / gb;
  while (n > 0 && (gb * n + ah / 2) / ah > ur) --n;
  if (n > static_cast<TrimWide>(std::numeric_limits<std::int64_t>::max()))
    return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(n);
}

// "2.00" -> "2", "1.50" -> "1.5".
std::string short_decimal(float value) {
  std::string text = fmt::format("{:.2f}", value);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

Color opaque(const models::Rgba& c) { return {c.r, c.g, c.b, 255}; }

}  // namespace

List<std::int32_t> clamp_i32(std::span<const std::int64_t> values) {
  std::vector<std::int32_t> out;
  out.reserve(values.size());
  for (const std::int64_t v : values) out.push_back(clamp_i32(v));
  return out;
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) {
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return out;
}

Text id_text(std::uint64_t id) {
  std::array<char, 24> digits{};
  const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), id);
  return Text(std::string(digits.data(), end));
}

std::string lossy_text(std::string_view bytes) {
  if (core::json::is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80) {
      out.push_back(static_cast<char>(*p++));
      continue;
    }
    const std::size_t length = core::json::detail::utf8_multibyte_length(p, end);
    if (length == 0) {
      core::json::append_utf8(out, 0xFFFD);
      ++p;
    } else {
      out.append(reinterpret_cast<const char*>(p), length);
      p += length;
    }
  }
  return out;
}

std::string_view file_stem(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "." || name == "..") return name;
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::string media_name(const models::MediaSource& media) {
  if (std::optional<std::string> stem = valid_stem(media.path)) return std::move(*stem);
  return fmt::format("Media {}", media.id.value());
}

List<EffectView> project_effects(std::span<const models::EffectInstance> effects) {
  std::vector<EffectView> views;
  views.reserve(effects.size());
  for (const models::EffectInstance& effect : effects) {
    const models::EffectSpec* entry = models::effect_spec(effect.effect_id);
    if (entry == nullptr) {
      views.push_back({.id = effect.effect_id, .label = effect.effect_id, .params = {}});
      continue;
    }
    std::vector<EffectParamView> rows;
    rows.reserve(entry->params.size());
    for (const models::EffectParamSpec& param : entry->params) {
      EffectParamView row{.kind = {},
                          .label = Text(param.label),
                          .param = Text(param.key),
                          .color = {},
                          .max = param.max,
                          .min = param.min,
                          .value = 0.0F,
                          .x = 0.0F,
                          .y = 0.0F};
      switch (param.kind) {
        case models::EffectParamKind::Scalar:
          row.kind = "scalar";
          row.value = effect.sample_param(param.key, 0.0).value_or(param.default_value);
          break;
        case models::EffectParamKind::Vec2: {
          row.kind = "vec2";
          const models::Vec2 v = effect.sample_vec2_param(param.key, 0.0).value_or(param.default_vec2);
          row.x = v.x;
          row.y = v.y;
          break;
        }
        case models::EffectParamKind::Color:
          row.kind = "color";
          row.color = effect.sample_color_param(param.key, 0.0).value_or(param.default_color);
          break;
      }
      rows.push_back(std::move(row));
    }
    views.push_back({.id = effect.effect_id, .label = Text(entry->label), .params = std::move(rows)});
  }
  return views;
}

List<ParamKeyframe> speed_curve_to_ui(const models::Clip& clip) {
  const auto keys = clip.speed_curve.keyframes();
  if (keys.empty()) return {};
  std::vector<ParamKeyframe> rows;
  rows.reserve(keys.size());
  for (const models::Keyframe<float>& key : keys) {
    const UiEasing easing = easing_to_ui(key.easing);
    rows.push_back({.ease_x1 = easing.x1,
                    .ease_x2 = easing.x2,
                    .ease_y1 = easing.y1,
                    .ease_y2 = easing.y2,
                    .easing = easing.code,
                    .tick = clamp_i32(key.tick),
                    .value_x = key.value});
  }
  return rows;
}

List<float> speed_curve_samples(const models::Clip& clip) {
  const float* constant = clip.speed_curve.constant_value();
  if (constant != nullptr && *constant == 1.0F) return {};
  std::vector<float> samples;
  samples.reserve(49);
  for (int i = 0; i <= 48; ++i) samples.push_back(clip.speed_curve.sample_at(i / 48.0 * 1000.0));
  return samples;
}

TrimRooms trim_rooms(const models::Project& project, const models::Clip& clip) {
  constexpr TrimRooms unlimited{kUnlimitedTrimRoom, kUnlimitedTrimRoom};
  const models::ClipSource::Media* source = clip.content.media();
  if (source == nullptr) return unlimited;
  const models::MediaSource* media = project.media_source(source->media);
  if (media == nullptr) return {};
  if (media->is_image) return unlimited;

  const std::int64_t a = project.timeline.frame_rate.num;
  const std::int64_t b = project.timeline.frame_rate.den;
  const std::int64_t g = media->frame_rate.num;
  const std::int64_t h = media->frame_rate.den;
  if (g <= 0 || h <= 0) return {};
  const bool same_rate = a == g && b == h;

  const std::int64_t s = source->source.start.value;
  const std::int64_t d = source->source.duration.value;
  const std::int64_t total = media->duration.value;
  const auto source_room = [&](std::int64_t r) -> std::int64_t {
    if (same_rate) return std::max<std::int64_t>(r, 0);
    return r >= 2 ? r - 1 : 0;
  };
  const std::int64_t head = source_room(s);
  const std::int64_t tail = source_room(saturating_sub(total, saturating_add(s, d)));
  return {clamp_i32(room_to_timeline(head, same_rate, a, b, g, h)),
          clamp_i32(room_to_timeline(tail, same_rate, a, b, g, h))};
}

ClipLabels clip_labels(const models::Project& project, const models::Clip& clip) {
  if (const models::ClipSource::Media* source = clip.content.media()) {
    if (const models::MediaSource* media = project.media_source(source->media)) return {media_name(*media), ""};
    return {fmt::format("Clip {}", clip.id.value()), ""};
  }
  const models::Generator* generated = clip.content.generator();
  if (generated == nullptr) return {};
  const models::Generator& generator = *generated;
  using G = models::Generator;
  if (const auto* text = generator.get_if<G::Text>()) return {"Text", text->content};
  if (generator.get_if<G::SolidColor>() != nullptr) return {"Solid", ""};
  if (generator.get_if<G::Shape>() != nullptr) return {"Shape", ""};
  if (const auto* sticker = generator.get_if<G::Sticker>()) {
    const models::StickerSpec* entry = models::sticker_spec(sticker->asset);
    return {entry != nullptr ? std::string(entry->label) : "Sticker", ""};
  }
  if (const auto* lottie = generator.get_if<G::Lottie>()) return {valid_stem(lottie->path).value_or("Animation"), ""};
  if (generator.get_if<G::Effect>() != nullptr) return {"Effect", ""};
  if (generator.get_if<G::Filter>() != nullptr) return {"Filter", ""};
  return {"Adjustment", ""};
}

std::string speed_label(const models::Clip& clip) {
  const bool curve = models::has_speed_ramp(clip.speed_curve);
  if (clip.speed.num == clip.speed.den && !clip.reversed && !curve) return {};
  const float speed = clip.speed.num > 0 && clip.speed.den > 0
                          ? static_cast<float>(clip.speed.num) / static_cast<float>(clip.speed.den)
                          : 1.0F;
  std::string label;
  if (curve) {
    const float value = speed * static_cast<float>(clip.speed_curve_average());
    label = '~';
    label += short_decimal(value);
    label += 'x';
  } else if (std::fabs(speed - 1.0F) > 1.1920929e-7F) {
    label = short_decimal(speed) + "x";
  }
  if (clip.reversed) label += label.empty() ? "R" : " R";
  return label;
}

std::string clip_duration_label(const core::RationalTime& duration) {
  double seconds = 0.0;
  if (duration.rate.num > 0 && duration.rate.den > 0) {
    seconds = std::max(0.0, static_cast<double>(duration.value) * duration.rate.den / duration.rate.num);
  }
  if (seconds < 60.0) return fmt::format("{:.1f}s", seconds);
  const std::int64_t t = core::round_to_i64(seconds);
  if (t < 3600) return fmt::format("{}:{:02}", t / 60, t % 60);
  return fmt::format("{}:{:02}:{:02}", t / 3600, t / 60 % 60, t % 60);
}

TextClipStyle clip_text_style(const models::Clip& clip) {
  static const models::TextStyle kDefaultStyle;
  const models::Generator* generator = clip.content.generator();
  const models::Generator::Text* text = generator != nullptr ? generator->get_if<models::Generator::Text>() : nullptr;
  const models::TextStyle& style = text != nullptr ? text->style : kDefaultStyle;

  TextClipStyle ui;
  ui.align_h = static_cast<std::int32_t>(style.align_h);
  ui.align_v = static_cast<std::int32_t>(style.align_v);
  ui.bold = style.bold;
  ui.casing = static_cast<std::int32_t>(style.text_case);
  ui.color = style.fill.sample_at(0.0);
  ui.font = style.font;
  ui.italic = style.italic;
  ui.letter_spacing = style.letter_spacing.sample_at(0.0);
  ui.line_spacing = style.line_spacing.sample_at(0.0);
  ui.size = style.size.sample_at(0.0);
  ui.underline = style.underline;
  ui.wrap = style.wrap;

  ui.stroke = style.stroke.has_value();
  ui.stroke_color = style.stroke ? opaque(style.stroke->rgba.sample_at(0.0)) : Color{0, 0, 0, 255};
  ui.stroke_width = style.stroke ? style.stroke->width.sample_at(0.0) : 6.0F;

  ui.background = style.background.has_value();
  const models::Rgba background = style.background ? style.background->rgba.sample_at(0.0) : Color{0, 0, 0, 255};
  ui.background_color = opaque(background);
  ui.background_opacity = static_cast<float>(background.a) / 255.0F;
  ui.background_radius = style.background ? style.background->radius.sample_at(0.0) : 0.0F;

  ui.shadow = style.shadow.has_value();
  const models::Rgba shadow = style.shadow ? style.shadow->rgba.sample_at(0.0) : Color{0, 0, 0, 230};
  ui.shadow_color = opaque(shadow);
  ui.shadow_opacity = static_cast<float>(shadow.a) / 255.0F;
  ui.shadow_blur = style.shadow ? style.shadow->blur.sample_at(0.0) : 0.15F;
  ui.shadow_distance = style.shadow ? style.shadow->distance.sample_at(0.0) : 5.0F;
  return ui;
}

TimelineMarker marker_to_ui(const models::Marker& marker) {
  const auto index = static_cast<std::size_t>(marker.color);
  const PaletteEntry& entry = kMarkerPalette[index < kMarkerPalette.size() ? index : 0];
  return {.color_name = Text(entry.name),
          .id = id_text(marker.id.value()),
          .name = marker.name,
          .color = entry.color,
          .tick = clamp_i32(marker.tick.value)};
}

}  // namespace velmora::projection
