#pragma once
// The path a clip's position keyframes trace across the preview: a sampled
// polyline, a point per keyframe and the selected keyframe's tangent tips,
// all in viewport pixels, with a drag in progress drawn before it is
// committed; pointer positions resolved back into keyframe values and
// tangents; and a keyframe row's easing and tangents as the model takes them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "projection/records.hpp"
#include "velmora/models/easing.hpp"

namespace velmora::projection {

// Edit kinds shared with the overlay: 0 none, 1 keyframe point, 2 outgoing
// tangent tip, 3 incoming tangent tip.
inline constexpr std::int32_t kMotionEditPoint = 1;
inline constexpr std::int32_t kMotionEditOutgoing = 2;
inline constexpr std::int32_t kMotionEditIncoming = 3;

struct MotionPathKeyframe {
  float in_x = 0.0F;  // incoming tangent tip, only with has_tangents
  float in_y = 0.0F;
  float out_x = 0.0F;  // outgoing tangent tip, only with has_tangents
  float out_y = 0.0F;
  std::int32_t tick = 0;
  float x = 0.0F;
  float y = 0.0F;
  bool has_tangents = false;
  bool selected = false;
  friend bool operator==(const MotionPathKeyframe&, const MotionPathKeyframe&) = default;
};

struct MotionPath {
  Text commands;  // "M x y L x y ...", two decimals each
  List<MotionPathKeyframe> keyframes;
  bool visible = false;
};

struct MotionPathDragResolution {
  float anchor_x = 0.0F;
  float anchor_y = 0.0F;
  float opacity = 0.0F;
  float rotation = 0.0F;
  float scale_x = 0.0F;
  float scale_y = 0.0F;
  float value_x = 0.0F;  // new position (point) or tangent offset (tips)
  float value_y = 0.0F;
  bool valid = false;
  friend bool operator==(const MotionPathDragResolution&, const MotionPathDragResolution&) = default;
};

// What a keyframe row commits: easing, whether it has tangents, and the
// outgoing and incoming tangents.
struct PositionCommitBits {
  models::Easing easing;
  bool has_tangents = false;
  std::array<float, 2> out{};
  std::array<float, 2> in{};
};

// The first row with the id on a track that is not an audio track (disabled
// and locked tracks are searched).
std::optional<Clip> find_projected_clip(const Sequence& sequence, std::string_view clip_id);

MotionPath motion_path_in_viewport(const Sequence& sequence, std::string_view clip_id, float viewport_width,
                                   float viewport_height, float zoom, float pan_x, float pan_y,
                                   std::int32_t selected_tick, std::int32_t edit_kind, std::int32_t edit_tick,
                                   float edit_x, float edit_y, bool mirror);

MotionPathDragResolution resolve_motion_path_drag(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                                  float pointer_x, float pointer_y, float viewport_width,
                                                  float viewport_height, float zoom, float pan_x, float pan_y,
                                                  std::int32_t edit_kind, std::int32_t keyframe_tick);

PositionCommitBits position_keyframe_commit_bits(const ParamKeyframe& row);

// Appends "M x y" for the first point and " L x y" for each further one, in
// plain decimals with two places.
void append_path_commands(std::string& out, std::span<const std::pair<float, float>> points);

}  // namespace velmora::projection
