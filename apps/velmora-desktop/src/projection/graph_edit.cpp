#include "projection/graph_edit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "projection/helpers.hpp"
#include "projection/library_keys.hpp"
#include "projection/params.hpp"

namespace velmora::projection {

namespace {

constexpr double kGraphLeft = kGraphMarginLeft;
constexpr double kGraphTop = kGraphMarginTop;
constexpr double kGraphMarginsX = kGraphMarginLeft + kGraphMarginRight;
constexpr double kGraphMarginsY = kGraphMarginTop + kGraphMarginBottom;

// The clip's first and last frame (a clip always has at least one).
std::pair<std::int64_t, std::int64_t> gedit_clip_frames(const Clip& clip) {
  const std::int64_t start = clip.span.start.value;
  return {start, start + std::max<std::int64_t>(clip.span.duration.value, 1) - 1};
}

const ParamKeyframe* gedit_row_at(const Clip& clip, std::string_view key, std::int64_t tick) {
  const List<ParamKeyframe>* rows = kf_list(clip, key);
  if (rows == nullptr) return nullptr;
  for (const ParamKeyframe& row : *rows) {
    if (row.tick == tick) return &row;
  }
  return nullptr;
}

// Only position keyframes carry motion-path tangents.
std::optional<models::SpatialTangents> gedit_row_tangents(std::string_view key, const ParamKeyframe& row) {
  if (key != "position" || !row.has_tangents) return std::nullopt;
  return models::SpatialTangents{.out_t = {row.tangent_out_x, row.tangent_out_y},
                                 .in_t = {row.tangent_in_x, row.tangent_in_y}};
}

std::optional<models::ParamValue> gedit_value(std::string_view key, float x, float y) {
  auto found = clip_param_value(key, x, y);
  if (!found) return std::nullopt;
  return found->second;
}

std::array<float, 4> gedit_clamp_points(std::array<float, 4> p) {
  p[0] = std::clamp(p[0], 0.0F, 1.0F);
  p[2] = std::clamp(p[2], 0.0F, 1.0F);
  p[1] = std::clamp(p[1], -2.0F, 3.0F);
  p[3] = std::clamp(p[3], -2.0F, 3.0F);
  return p;
}

}  // namespace

std::int64_t graph_round_tick(double tick) {
  if (std::isnan(tick)) return 0;
  const double rounded = std::round(tick);  // halves away from zero
  // 2^63 is the first double beyond the range.
  if (rounded >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (rounded <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

double graph_pointer_fx(const PlotMapping& mapping, float x) {
  const double width = std::max(static_cast<double>(mapping.plot_width) - kGraphMarginsX, 1.0);
  const double fx = (static_cast<double>(x) - kGraphLeft) / width;
  return std::isnan(fx) ? fx : std::clamp(fx, 0.0, 1.0);
}

double graph_pointer_fy(const PlotMapping& mapping, float y) {
  const double height = std::max(static_cast<double>(mapping.plot_height) - kGraphMarginsY, 1.0);
  return 1.0 - (static_cast<double>(y) - kGraphTop) / height;
}

std::string graph_handle_line(PlotPoint from, PlotPoint to) {
  return fmt::format("M {:.2f} {:.2f} L {:.2f} {:.2f}", from.x, from.y, to.x, to.y);
}

std::optional<models::ClipParam> graph_param_ref(std::string_view key) {
  auto found = clip_param_value(key, 0.0F, 0.0F);
  if (!found) return std::nullopt;
  return found->first;
}

std::optional<GraphEdit> resolve_graph_insert(const Sequence& sequence, const GraphTarget& target,
                                              const PlotMapping& mapping, float x) {
  const Clip* clip = find_graph_clip(sequence, target.clip_id);
  if (clip == nullptr) return std::nullopt;
  const std::optional<models::Param<float>> param = channel_param(*clip, target.key, target.component);
  if (!param) return std::nullopt;
  const auto [start, end] = gedit_clip_frames(*clip);

  const double span = std::max(static_cast<double>(mapping.last_tick) - static_cast<double>(mapping.first_tick), 0.0);
  const std::int64_t candidate =
      graph_round_tick(static_cast<double>(mapping.first_tick) + graph_pointer_fx(mapping, x) * span);
  std::int64_t tick = std::clamp(candidate, start, end);
  if (param->keyframe_at(tick) != nullptr) {
    if (tick < end) {
      ++tick;
    } else if (tick > start) {
      --tick;
    } else {
      return std::nullopt;
    }
    if (param->keyframe_at(tick) != nullptr) return std::nullopt;
  }

  const float value = param->sample_at(static_cast<double>(tick));
  float first = value;
  float second = 0.0F;
  if (is_vec2_key(target.key)) {
    const std::int32_t other_component = target.component <= 0 ? 1 : 0;
    const std::optional<models::Param<float>> other = channel_param(*clip, target.key, other_component);
    const float other_value = other ? other->sample_at(static_cast<double>(tick)) : 0.0F;
    if (target.component > 0) {
      first = other_value;
      second = value;
    } else {
      second = other_value;
    }
  }
  std::optional<models::ParamValue> typed = gedit_value(target.key, first, second);
  if (!typed) return std::nullopt;
  return GraphEdit{.param_key = Text(target.key),
                   .from_tick = tick,
                   .to_tick = tick,
                   .tangents = std::nullopt,
                   .easing = models::Easing::linear(),
                   .value = *typed,
                   .is_move = false};
}

std::optional<GraphDragSession> begin_graph_drag(const Sequence& sequence, const GraphTarget& target,
                                                 const PlotMapping& mapping, std::int32_t tick) {
  const Clip* clip = find_graph_clip(sequence, target.clip_id);
  if (clip == nullptr) return std::nullopt;
  const std::optional<models::Param<float>> param = channel_param(*clip, target.key, target.component);
  if (!param) return std::nullopt;
  const models::Keyframe<float>* at = param->keyframe_at(tick);
  return GraphDragSession{.clip_id = Text(target.clip_id),
                          .channel_key = Text(target.key),
                          .mapping = mapping,
                          .component = target.component,
                          .start_tick = tick,
                          .tick = tick,
                          .value = at != nullptr ? at->value : 0.0F,
                          .playhead = target.playhead,
                          .moved = false};
}

std::optional<GraphGeometry> graph_drag_move(GraphDragSession& session, const Sequence& sequence, float x, float y) {
  // A NaN pointer would commit a NaN value.
  if (std::isnan(x) || std::isnan(y)) return std::nullopt;
  const Clip* clip = find_graph_clip(sequence, session.clip_id.view());
  if (clip == nullptr) return std::nullopt;
  std::optional<models::Param<float>> param = channel_param(*clip, session.channel_key.view(), session.component);
  if (!param) return std::nullopt;

  const PlotMapping& m = session.mapping;
  const double fx = graph_pointer_fx(m, x);
  const double fy = std::clamp(graph_pointer_fy(m, y), 0.0, 1.0);
  const double span = std::max(static_cast<double>(m.last_tick) - static_cast<double>(m.first_tick), 0.0);
  const std::int64_t candidate = graph_round_tick(static_cast<double>(m.first_tick) + fx * span);
  const float value = m.value_low + static_cast<float>(fy) * (m.value_high - m.value_low);

  // Between the neighbours and within the clip's frames.
  auto [lo, hi] = gedit_clip_frames(*clip);
  for (const models::Keyframe<float>& key : param->keyframes()) {
    if (key.tick < session.start_tick) lo = std::max(lo, key.tick + 1);
    if (key.tick > session.start_tick) hi = std::min(hi, key.tick - 1);
  }
  const std::int32_t new_tick = lo <= hi ? clamp_i32(std::clamp(candidate, lo, hi)) : session.start_tick;

  if (new_tick != session.tick || std::fabs(value - session.value) > 1e-6F) session.moved = true;
  session.tick = new_tick;
  session.value = value;

  const models::Keyframe<float>* original = param->keyframe_at(session.start_tick);
  const models::Easing easing = original != nullptr ? original->easing : models::Easing::linear();
  if (new_tick != session.start_tick && original != nullptr) (void)param->remove_keyframe(session.start_tick);
  param->set_keyframe(new_tick, value, easing);
  return build_geometry(*param, session.playhead, new_tick, m.plot_width, m.plot_height);
}

std::optional<GraphEdit> graph_drag_commit(const GraphDragSession& session, const Sequence& sequence) {
  const Clip* clip = find_graph_clip(sequence, session.clip_id.view());
  if (clip == nullptr) return std::nullopt;
  const std::string_view key = session.channel_key.view();
  const ParamKeyframe* row = gedit_row_at(*clip, key, session.start_tick);
  if (row == nullptr) return std::nullopt;
  float first = session.value;
  float second = 0.0F;
  if (is_vec2_key(key)) {
    if (session.component > 0) {
      first = row->value_x;
      second = session.value;
    } else {
      second = row->value_y;
    }
  }
  std::optional<models::ParamValue> typed = gedit_value(key, first, second);
  if (!typed) return std::nullopt;
  return GraphEdit{.param_key = session.channel_key,
                   .from_tick = session.start_tick,
                   .to_tick = session.tick,
                   .tangents = gedit_row_tangents(key, *row),
                   .easing = easing_from_ui(*row),
                   .value = *typed,
                   .is_move = session.tick != session.start_tick};
}

std::optional<GraphHandleSession> begin_handle_drag(const Sequence& sequence, const GraphTarget& target,
                                                    const PlotMapping& mapping, std::int32_t selected_tick,
                                                    std::int32_t handle) {
  if (selected_tick < 0) return std::nullopt;
  const Clip* clip = find_graph_clip(sequence, target.clip_id);
  if (clip == nullptr) return std::nullopt;
  const std::optional<models::Param<float>> param = channel_param(*clip, target.key, target.component);
  if (!param) return std::nullopt;
  const std::optional<SegmentHandles> segment = segment_handles(*param, selected_tick, mapping);
  if (!segment) return std::nullopt;
  const std::array<float, 4> points{segment->x1, segment->y1, segment->x2, segment->y2};
  return GraphHandleSession{
      .clip_id = Text(target.clip_id),
      .channel_key = Text(target.key),
      .points = points,
      .start_points = points,
      .segment_start = segment->start_tick,
      .segment_end = segment->end_tick,
      .handle_positions = {segment->handle1.x, segment->handle1.y, segment->handle2.x, segment->handle2.y},
      .anchor_positions = {segment->start.x, segment->start.y, segment->end.x, segment->end.y},
      .start_value = segment->start_value,
      .end_value = segment->end_value,
      .mapping = mapping,
      .component = target.component,
      .tick = selected_tick,
      .playhead = target.playhead,
      .second = handle > 0,
      .moved = false};
}

std::optional<GraphGeometry> handle_drag_move(GraphHandleSession& session, const Sequence& sequence, float x, float y) {
  if (std::isnan(x) || std::isnan(y)) return std::nullopt;
  const PlotMapping& m = session.mapping;
  const double first = static_cast<double>(m.first_tick);
  const double t = first + graph_pointer_fx(m, x) * std::max(static_cast<double>(m.last_tick) - first, 1.0);
  const auto c = static_cast<double>(session.segment_start);
  const auto f = static_cast<double>(session.segment_end);
  const auto new_x = static_cast<float>((t - c) / std::max(f - c, 1.0));
  float new_y = 0.0F;
  const float g = session.start_value;
  const float h = session.end_value;
  if (std::fabs(h - g) >= 1e-6F) {
    const double value_span = std::max(static_cast<double>(m.value_high) - static_cast<double>(m.value_low), 1e-6);
    const double v = static_cast<double>(m.value_low) + graph_pointer_fy(m, y) * value_span;
    new_y = static_cast<float>((v - static_cast<double>(g)) / (static_cast<double>(h) - static_cast<double>(g)));
  }
  const std::array<float, 4>& from = session.start_points;
  const std::array<float, 4> points = gedit_clamp_points(session.second ? std::array{from[0], from[1], new_x, new_y}
                                                                        : std::array{new_x, new_y, from[2], from[3]});
  if (points != session.points) session.moved = true;
  session.points = points;

  const Clip* clip = find_graph_clip(sequence, session.clip_id.view());
  if (clip == nullptr) return std::nullopt;
  std::optional<models::Param<float>> param = channel_param(*clip, session.channel_key.view(), session.component);
  if (!param) return std::nullopt;
  const models::Keyframe<float>* at = param->keyframe_at(session.tick);
  if (at == nullptr) return std::nullopt;
  param->set_keyframe(session.tick, at->value, models::Easing::bezier(points));
  return build_geometry(*param, session.playhead, session.tick, m.plot_width, m.plot_height);
}

std::optional<GraphEdit> handle_drag_commit(const GraphHandleSession& session, const Sequence& sequence) {
  const Clip* clip = find_graph_clip(sequence, session.clip_id.view());
  if (clip == nullptr) return std::nullopt;
  const std::string_view key = session.channel_key.view();
  const ParamKeyframe* row = gedit_row_at(*clip, key, session.tick);
  if (row == nullptr) return std::nullopt;
  std::optional<models::ParamValue> typed = gedit_value(key, row->value_x, is_vec2_key(key) ? row->value_y : 0.0F);
  if (!typed) return std::nullopt;
  return GraphEdit{.param_key = session.channel_key,
                   .from_tick = session.tick,
                   .to_tick = session.tick,
                   .tangents = gedit_row_tangents(key, *row),
                   .easing = models::Easing::bezier(gedit_clamp_points(session.points)),
                   .value = *typed,
                   .is_move = false};
}

}  // namespace velmora::projection
