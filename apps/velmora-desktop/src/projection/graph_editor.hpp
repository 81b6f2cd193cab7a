#pragma once
// What the curve editor under the timeline shows for the selected clip: its
// animated channels, the chosen channel's curve, keyframe dots, the selected
// segment's handles, value labels and the playhead, in the plot's pixels, and
// the mapping between plot pixels and (tick, value) that drags read back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "projection/records.hpp"
#include "velmora/models/param.hpp"

namespace velmora::projection {

struct GraphChannel {
  Text key;
  Text label;
  std::int32_t component = 0;  // 0 x or the scalar, 1 y
  friend bool operator==(const GraphChannel&, const GraphChannel&) = default;
};

struct GraphDot {
  std::int32_t easing = 0;  // UI easing code
  float plot_x = 0.0F;
  float plot_y = 0.0F;
  std::int32_t tick = 0;
  float value = 0.0F;
  bool selected = false;
  friend bool operator==(const GraphDot&, const GraphDot&) = default;
};

// Plot margins in pixels; the plot is the area inside them.
inline constexpr float kGraphMarginLeft = 44.0F;
inline constexpr float kGraphMarginRight = 8.0F;
inline constexpr float kGraphMarginTop = 10.0F;
inline constexpr float kGraphMarginBottom = 10.0F;

struct PlotMapping {
  std::int64_t first_tick = 0;
  std::int64_t last_tick = 0;
  float value_low = 0.0F;
  float value_high = 0.0F;
  float plot_width = 0.0F;
  float plot_height = 0.0F;

  [[nodiscard]] float tick_to_x(double tick) const;
  [[nodiscard]] float value_to_y(float value) const;
  friend bool operator==(const PlotMapping&, const PlotMapping&) = default;
};

struct PlotPoint {
  float x = 0.0F;
  float y = 0.0F;
  friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

// The segment leaving the selected keyframe, its easing as a unit-square
// curve (x1, y1, x2, y2) and the handles in plot pixels.
struct SegmentHandles {
  std::int64_t start_tick = 0;
  std::int64_t end_tick = 0;
  float x1 = 0.0F;
  float y1 = 0.0F;
  float x2 = 0.0F;
  float y2 = 0.0F;
  PlotPoint handle1;
  PlotPoint handle2;
  PlotPoint start;
  PlotPoint end;
  float start_value = 0.0F;
  float end_value = 0.0F;
  friend bool operator==(const SegmentHandles&, const SegmentHandles&) = default;
};

struct GraphGeometry {
  std::optional<PlotMapping> mapping;
  std::optional<SegmentHandles> handles;
  List<GraphDot> dots;
  Text path;
  Text label_low;
  Text label_mid;
  Text label_high;
  float label_low_y = 0.0F;
  float label_mid_y = 0.0F;
  float label_high_y = 0.0F;
  float playhead_x = 0.0F;
  float plot_width = 0.0F;
  float plot_height = 0.0F;
  bool playhead_visible = false;
  bool segment_selected = false;
};

struct GraphRefresh {
  GraphGeometry geometry;
  List<GraphChannel> channels;
  List<Text> labels;
  std::int32_t index = 0;
  Text key;
  std::int32_t component = 0;
};

// "position", "scale", "anchor", "look_mask_center", "look_mask_size" and
// "style_shadow_offset".
bool is_vec2_key(std::string_view key);

// The clip's keyframe rows for a key of the channel table; null for any
// other key.
const List<ParamKeyframe>* kf_list(const Clip& clip, std::string_view key);

// One component of a keyframed parameter as a scalar parameter; nothing when
// the key is unknown or has no keyframes.
std::optional<models::Param<float>> channel_param(const Clip& clip, std::string_view key, std::int32_t component);

std::vector<GraphChannel> animated_channels(const Clip& clip);

std::optional<SegmentHandles> segment_handles(const models::Param<float>& param, std::int64_t tick,
                                              const PlotMapping& mapping);

GraphGeometry build_geometry(const models::Param<float>& param, std::int32_t playhead_tick, std::int32_t selected_tick,
                             float plot_width, float plot_height);

// The clip with this id on any track (audio tracks included), in track order;
// null for none or an empty id.
const Clip* find_graph_clip(const Sequence& sequence, std::string_view clip_id);

// Unlike the motion path, the clip is looked up on every track, so audio
// clips' volume and pan keyframes are editable here.
GraphRefresh refresh_graph(const Sequence& sequence, std::string_view clip_id, std::string_view key,
                           std::int32_t playhead_tick, float plot_width, float plot_height, std::int32_t component,
                           std::int32_t selected_tick);

// A value label: the shortest exact form of the f32 when |v| >= 100, or when
// |v| >= 1 and v is within 0.001 of a whole number; else two decimals.
std::string graph_value_label(float value);

}  // namespace velmora::projection
