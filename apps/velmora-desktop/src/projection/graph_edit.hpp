#pragma once
// The graph editor's edits, worked out on the UI thread from the projected
// sequence: where a new keyframe goes, how a dragged dot or bezier handle
// follows the pointer (redrawn from a local copy of the channel), and the one
// keyframe edit each gesture commits. Pointer positions are in the graph
// area's pixels, read back through the mapping of the geometry drawn when the
// gesture began.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "projection/graph_editor.hpp"
#include "velmora/models/clip_param.hpp"
#include "velmora/models/easing.hpp"
#include "velmora/models/param_keyframe.hpp"

namespace velmora::projection {

// One keyframe edit for the preview worker. Ticks are timeline frames.
struct GraphEdit {
  Text param_key;
  std::int64_t from_tick = 0;
  std::int64_t to_tick = 0;
  std::optional<models::SpatialTangents> tangents;
  models::Easing easing;
  models::ParamValue value = models::ParamValue::scalar(0.0F);
  bool is_move = false;  // the keyframe changes its tick
  friend bool operator==(const GraphEdit&, const GraphEdit&) = default;
};

struct GraphDragSession {
  Text clip_id;
  Text channel_key;
  PlotMapping mapping;  // every move is read through the drag-begin mapping
  std::int32_t component = 0;
  std::int32_t start_tick = 0;
  std::int32_t tick = 0;  // where the dot is drawn now
  float value = 0.0F;
  std::int32_t playhead = 0;
  bool moved = false;
};

struct GraphHandleSession {
  Text clip_id;
  Text channel_key;
  std::array<float, 4> points{};  // x1, y1, x2, y2 now
  std::array<float, 4> start_points{};
  std::int64_t segment_start = 0;
  std::int64_t segment_end = 0;
  std::array<float, 4> handle_positions{};
  std::array<float, 4> anchor_positions{};
  float start_value = 0.0F;
  float end_value = 0.0F;
  PlotMapping mapping;
  std::int32_t component = 0;
  std::int32_t tick = 0;
  std::int32_t playhead = 0;
  bool second = false;  // the in handle (second control point)
  bool moved = false;
};

// What the graph's gesture handlers read from the UI: the selected clip, the
// shown channel and the playhead.
struct GraphTarget {
  std::string_view clip_id;
  std::string_view key;
  std::int32_t component = 0;
  std::int32_t playhead = 0;
};

// To the nearest whole tick, halves away from zero; saturates at the 64-bit
// range, and not-a-number gives 0.
std::int64_t graph_round_tick(double tick);

// Pointer x as a fraction of the plot's width, clamped to 0..1.
double graph_pointer_fx(const PlotMapping& mapping, float x);
// Pointer y as a fraction of the plot's height from the bottom, not clamped.
double graph_pointer_fy(const PlotMapping& mapping, float y);

// "M x y L x y" with two decimals per number.
std::string graph_handle_line(PlotPoint from, PlotPoint to);

// The parameter reference the worker needs for a graph key; nothing for a key
// the graph cannot commit.
std::optional<models::ClipParam> graph_param_ref(std::string_view key);

// A linear keyframe at the curve's own value under pointer x, stepped one
// frame aside when a keyframe sits there; nothing when no frame is free.
std::optional<GraphEdit> resolve_graph_insert(const Sequence& sequence, const GraphTarget& target,
                                              const PlotMapping& mapping, float x);

std::optional<GraphDragSession> begin_graph_drag(const Sequence& sequence, const GraphTarget& target,
                                                 const PlotMapping& mapping, std::int32_t tick);
// Moves the dragged dot to the pointer and returns the drawing of the edited
// channel; nothing (and the session as it was) when the clip or the channel
// is gone or the pointer is not a number.
std::optional<GraphGeometry> graph_drag_move(GraphDragSession& session, const Sequence& sequence, float x, float y);
// The edit a finished drag commits, from the project's keyframe row at the
// drag's start tick; nothing when that row or the key's value is missing.
std::optional<GraphEdit> graph_drag_commit(const GraphDragSession& session, const Sequence& sequence);

// `handle` > 0 drags the in handle, otherwise the out handle; nothing without
// a segment with handles at the selected tick.
std::optional<GraphHandleSession> begin_handle_drag(const Sequence& sequence, const GraphTarget& target,
                                                    const PlotMapping& mapping, std::int32_t selected_tick,
                                                    std::int32_t handle);
// Moves the dragged control point (clamped to x 0..1 and y -2..3 of its
// segment) and returns the drawing with the keyframe as that bezier; the
// points follow even when nothing can be drawn.
std::optional<GraphGeometry> handle_drag_move(GraphHandleSession& session, const Sequence& sequence, float x, float y);
std::optional<GraphEdit> handle_drag_commit(const GraphHandleSession& session, const Sequence& sequence);

}  // namespace velmora::projection
