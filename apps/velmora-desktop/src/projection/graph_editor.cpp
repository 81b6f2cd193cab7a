#include "projection/graph_editor.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "projection/helpers.hpp"
#include "projection/motion_path.hpp"
#include "projection/params.hpp"

namespace velmora::projection {

namespace {

constexpr std::size_t kGraphSamples = 256;

struct GraphTableEntry {
  std::string_view key;
  std::string_view label;
  std::int32_t component;
};

constexpr std::array<GraphTableEntry, 47> kGraphChannelTable{{
    {"position", "Position X", 0},
    {"position", "Position Y", 1},
    {"anchor", "Anchor X", 0},
    {"anchor", "Anchor Y", 1},
    {"scale", "Scale X", 0},
    {"scale", "Scale Y", 1},
    {"rotation", "Rotation", 0},
    {"opacity", "Opacity", 0},
    {"volume", "Volume", 0},
    {"pan", "Pan", 0},
    {"text_size", "Text Size", 0},
    {"text_letter_spacing", "Letter Spacing", 0},
    {"text_line_spacing", "Line Spacing", 0},
    {"text_stroke_width", "Stroke Width", 0},
    {"text_background_radius", "BG Radius", 0},
    {"text_shadow_blur", "Shadow Blur", 0},
    {"text_shadow_distance", "Shadow Distance", 0},
    {"look_filter_intensity", "Filter Intensity", 0},
    {"look_lut_intensity", "LUT Intensity", 0},
    {"look_adjust_brightness", "Brightness", 0},
    {"look_adjust_contrast", "Contrast", 0},
    {"look_adjust_saturation", "Saturation", 0},
    {"look_adjust_exposure", "Exposure", 0},
    {"look_adjust_temperature", "Temperature", 0},
    {"look_adjust_tint", "Tint", 0},
    {"look_adjust_hue", "Hue", 0},
    {"look_adjust_highlights", "Highlights", 0},
    {"look_adjust_shadows", "Shadows", 0},
    {"look_adjust_sharpness", "Sharpness", 0},
    {"look_adjust_vignette", "Vignette", 0},
    {"style_shadow_offset", "Shadow Offset X", 0},
    {"style_shadow_offset", "Shadow Offset Y", 1},
    {"style_shadow_blur", "Shadow Blur", 0},
    {"style_glow_radius", "Glow Radius", 0},
    {"style_glow_intensity", "Glow Intensity", 0},
    {"style_outline_width", "Outline Width", 0},
    {"style_background_padding", "BG Padding", 0},
    {"style_background_radius", "BG Radius", 0},
    {"look_mask_feather", "Mask Feather", 0},
    {"look_mask_center", "Mask Center X", 0},
    {"look_mask_center", "Mask Center Y", 1},
    {"look_mask_size", "Mask Size W", 0},
    {"look_mask_size", "Mask Size H", 1},
    {"look_mask_rotation", "Mask Rotation", 0},
    {"look_mask_roundness", "Mask Roundness", 0},
    {"look_chroma_strength", "Chroma Strength", 0},
    {"look_chroma_shadow", "Chroma Shadow", 0},
}};

float graph_inner_width(const PlotMapping& m) { return m.plot_width - (kGraphMarginLeft + kGraphMarginRight); }
float graph_inner_height(const PlotMapping& m) { return m.plot_height - (kGraphMarginTop + kGraphMarginBottom); }

double graph_tick_span(const PlotMapping& m) {
  return std::max(static_cast<double>(m.last_tick) - static_cast<double>(m.first_tick), 1.0);
}

float graph_value_span(const PlotMapping& m) {
  const float span = m.value_high - m.value_low;
  return span > 1e-6F ? span : 1e-6F;
}

// The easing of a segment as a unit-square curve; nothing for hold.
std::optional<std::array<float, 4>> graph_easing_points(const models::Easing& easing) {
  switch (easing.kind()) {
    case models::Easing::Kind::Linear: return std::array{0.0F, 0.0F, 1.0F, 1.0F};
    case models::Easing::Kind::EaseIn: return std::array{1.0F / 3.0F, 0.0F, 2.0F / 3.0F, 1.0F / 3.0F};
    case models::Easing::Kind::EaseOut: return std::array{1.0F / 3.0F, 2.0F / 3.0F, 2.0F / 3.0F, 1.0F};
    case models::Easing::Kind::EaseInOut: return std::array{1.0F / 3.0F, 0.0F, 2.0F / 3.0F, 1.0F};
    case models::Easing::Kind::Bezier: {
      const models::Easing::Points& p = easing.points();
      return std::array{p[0], p[1], p[2], p[3]};
    }
    case models::Easing::Kind::Hold: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

const Clip* find_graph_clip(const Sequence& sequence, std::string_view clip_id) {
  if (clip_id.empty()) return nullptr;
  for (const Track& track : sequence.tracks) {
    for (const Clip& clip : track.clips) {
      if (clip.id.view() == clip_id) return &clip;
    }
  }
  return nullptr;
}

float PlotMapping::tick_to_x(double tick) const {
  return kGraphMarginLeft + static_cast<float>((tick - static_cast<double>(first_tick)) / graph_tick_span(*this)) *
                                graph_inner_width(*this);
}

float PlotMapping::value_to_y(float value) const {
  return kGraphMarginTop + (1.0F - (value - value_low) / graph_value_span(*this)) * graph_inner_height(*this);
}

bool is_vec2_key(std::string_view key) {
  return key == "position" || key == "scale" || key == "anchor" || key == "look_mask_center" ||
         key == "look_mask_size" || key == "style_shadow_offset";
}

const List<ParamKeyframe>* kf_list(const Clip& clip, std::string_view key) {
  if (key == "scale") return &clip.kf_scale;
  if (key == "rotation") return &clip.kf_rotation;
  if (key == "opacity") return &clip.kf_opacity;
  if (key == "volume") return &clip.kf_volume;
  if (key == "pan") return &clip.kf_pan;
  return param_rows(clip, key);
}

std::optional<models::Param<float>> channel_param(const Clip& clip, std::string_view key, std::int32_t component) {
  const List<ParamKeyframe>* rows = kf_list(clip, key);
  if (rows == nullptr || rows->empty()) return std::nullopt;
  std::vector<models::Keyframe<float>> keys;
  keys.reserve(rows->size());
  for (const ParamKeyframe& row : *rows) {
    keys.push_back({row.tick, component <= 0 ? row.value_x : row.value_y, easing_from_ui(row), std::nullopt});
  }
  return models::Param<float>::keyframed(std::move(keys));
}

std::vector<GraphChannel> animated_channels(const Clip& clip) {
  std::vector<GraphChannel> channels;
  for (const GraphTableEntry& entry : kGraphChannelTable) {
    if (entry.component != 0 && !is_vec2_key(entry.key)) continue;
    const List<ParamKeyframe>* rows = kf_list(clip, entry.key);
    if (rows == nullptr || rows->empty()) continue;
    channels.push_back({.key = Text(entry.key), .label = Text(entry.label), .component = entry.component});
  }
  return channels;
}

std::optional<SegmentHandles> segment_handles(const models::Param<float>& param, std::int64_t tick,
                                              const PlotMapping& mapping) {
  const std::span<const models::Keyframe<float>> keys = param.keyframes();
  std::size_t at = keys.size();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].tick == tick) {
      at = i;
      break;
    }
  }
  if (at + 1 >= keys.size()) return std::nullopt;
  const std::optional<std::array<float, 4>> curve = graph_easing_points(keys[at].easing);
  if (!curve) return std::nullopt;
  const double ts = static_cast<double>(keys[at].tick);
  const double te = static_cast<double>(keys[at + 1].tick);
  const float vs = keys[at].value;
  const float ve = keys[at + 1].value;
  const float inner_w = std::fmax(graph_inner_width(mapping), 1.0F);
  const float inner_h = std::fmax(graph_inner_height(mapping), 1.0F);
  const double tick_span = graph_tick_span(mapping);
  const float value_span = graph_value_span(mapping);
  const auto map = [&](double t, float v) {
    return PlotPoint{
        .x = kGraphMarginLeft + static_cast<float>((t - static_cast<double>(mapping.first_tick)) / tick_span) * inner_w,
        .y = kGraphMarginTop + (1.0F - (v - mapping.value_low) / value_span) * inner_h};
  };
  const auto [x1, y1, x2, y2] = *curve;
  return SegmentHandles{.start_tick = keys[at].tick,
                        .end_tick = keys[at + 1].tick,
                        .x1 = x1,
                        .y1 = y1,
                        .x2 = x2,
                        .y2 = y2,
                        .handle1 = map(ts + x1 * (te - ts), vs + y1 * (ve - vs)),
                        .handle2 = map(ts + x2 * (te - ts), vs + y2 * (ve - vs)),
                        .start = map(ts, vs),
                        .end = map(te, ve),
                        .start_value = vs,
                        .end_value = ve};
}

std::string graph_value_label(float value) {
  const float magnitude = std::fabs(value);
  if (magnitude >= 100.0F || (magnitude >= 1.0F && std::fabs(value - std::trunc(value)) < 0.001F)) {
    return fmt::format("{}", value);
  }
  return fmt::format("{:.2f}", value);
}

GraphGeometry build_geometry(const models::Param<float>& param, std::int32_t playhead_tick, std::int32_t selected_tick,
                             float plot_width, float plot_height) {
  const std::span<const models::Keyframe<float>> keys = param.keyframes();
  if (!(plot_height > 21.0F) || !(plot_width > 53.0F) || keys.empty()) return {};
  const std::int64_t t0 = keys.front().tick;
  const std::int64_t t1 = keys.back().tick;

  std::vector<std::pair<double, float>> samples;
  if (t0 == t1) {
    samples.emplace_back(static_cast<double>(t0), param.sample_at(static_cast<double>(t0)));
  } else {
    samples.reserve(kGraphSamples);
    const auto span = static_cast<double>(t1) - static_cast<double>(t0);
    for (std::size_t i = 0; i < kGraphSamples; ++i) {
      const double t =
          static_cast<double>(t0) + (static_cast<double>(i) / static_cast<double>(kGraphSamples - 1)) * span;
      samples.emplace_back(t, param.sample_at(t));
    }
  }

  float low = NAN;
  float high = NAN;
  for (const auto& sample : samples) {
    low = std::fmin(low, sample.second);
    high = std::fmax(high, sample.second);
  }
  for (const models::Keyframe<float>& key : keys) {
    low = std::fmin(low, key.value);
    high = std::fmax(high, key.value);
  }
  const float margin = high - low < 1e-6F ? 0.1F * std::fmax(std::fabs(low), 1.0F) : 0.1F * (high - low);

  GraphGeometry g;
  const PlotMapping mapping{.first_tick = t0,
                            .last_tick = t1,
                            .value_low = low - margin,
                            .value_high = high + margin,
                            .plot_width = plot_width,
                            .plot_height = plot_height};
  g.mapping = mapping;
  g.plot_width = plot_width;
  g.plot_height = plot_height;

  std::vector<std::pair<float, float>> points;
  points.reserve(samples.size());
  for (const auto& [t, v] : samples) points.emplace_back(mapping.tick_to_x(t), mapping.value_to_y(v));
  std::string path;
  path.reserve(points.size() * 16);
  append_path_commands(path, points);
  g.path = std::move(path);

  std::vector<GraphDot> dots;
  dots.reserve(keys.size());
  for (const models::Keyframe<float>& key : keys) {
    dots.push_back({.easing = easing_to_ui(key.easing).code,
                    .plot_x = mapping.tick_to_x(static_cast<double>(key.tick)),
                    .plot_y = mapping.value_to_y(key.value),
                    .tick = clamp_i32(key.tick),
                    .value = key.value,
                    .selected = selected_tick >= 0 && key.tick == selected_tick});
  }
  g.dots = std::move(dots);

  const float inner_h = graph_inner_height(mapping);
  g.label_low = graph_value_label(mapping.value_low);
  g.label_mid = graph_value_label((mapping.value_low + mapping.value_high) / 2.0F);
  g.label_high = graph_value_label(mapping.value_high);
  g.label_low_y = kGraphMarginTop + inner_h;
  g.label_mid_y = mapping.value_to_y((mapping.value_low + mapping.value_high) / 2.0F);
  g.label_high_y =
      kGraphMarginTop + (1.0F - (mapping.value_high - mapping.value_low) / graph_value_span(mapping)) * inner_h;

  g.playhead_x = mapping.tick_to_x(static_cast<double>(playhead_tick));
  g.playhead_visible = t0 <= playhead_tick && playhead_tick <= t1;

  if (selected_tick >= 0) {
    g.handles = segment_handles(param, selected_tick, mapping);
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
      if (keys[i].tick == selected_tick) g.segment_selected = true;
    }
  }
  return g;
}

GraphRefresh refresh_graph(const Sequence& sequence, std::string_view clip_id, std::string_view key,
                           std::int32_t playhead_tick, float plot_width, float plot_height, std::int32_t component,
                           std::int32_t selected_tick) {
  const Clip* clip = find_graph_clip(sequence, clip_id);
  if (clip == nullptr) return {};
  std::vector<GraphChannel> channels = animated_channels(*clip);
  if (channels.empty()) return {};
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    if (channels[i].key.view() == key && channels[i].component == component) {
      chosen = i;
      break;
    }
  }
  GraphRefresh out;
  std::vector<Text> labels;
  labels.reserve(channels.size());
  for (const GraphChannel& channel : channels) labels.push_back(channel.label);
  out.index = static_cast<std::int32_t>(chosen);
  out.key = channels[chosen].key;
  out.component = channels[chosen].component;
  if (const std::optional<models::Param<float>> param = channel_param(*clip, out.key.view(), out.component)) {
    out.geometry = build_geometry(*param, playhead_tick, selected_tick, plot_width, plot_height);
  }
  out.labels = std::move(labels);
  out.channels = std::move(channels);
  return out;
}

}  // namespace velmora::projection
