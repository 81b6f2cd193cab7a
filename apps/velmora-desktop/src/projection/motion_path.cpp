#include "projection/motion_path.hpp"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "projection/helpers.hpp"
#include "projection/params.hpp"
#include "projection/preview_select.hpp"
#include "velmora/models/param.hpp"

namespace velmora::projection {

namespace {

using models::Vec2;

constexpr Vec2 kDefaultOutTangent{0.08F, 0.0F};
constexpr Vec2 kDefaultInTangent{-0.08F, 0.0F};
constexpr std::size_t kMotionPathPointBudget = 479;
constexpr std::size_t kMotionSamplesPerSegment = 24;

// Applies the edit in progress to a copy of the position; a refused tangent
// edit leaves it as stored.
void motion_apply_live_edit(models::Param<Vec2>& param, std::int32_t edit_kind, std::int32_t edit_tick, float edit_x,
                            float edit_y, bool mirror) {
  if (edit_kind == 0 || edit_tick < 0) return;
  const models::Keyframe<Vec2>* key = param.keyframe_at(edit_tick);
  if (key == nullptr) return;
  const Vec2 edit{edit_x, edit_y};
  const Vec2 opposite{-edit_x, -edit_y};
  if (edit_kind == kMotionEditPoint) {
    param.set_keyframe(edit_tick, edit, key->easing);
    return;
  }
  const Vec2 current_out = key->tangents ? key->tangents->out_t : kDefaultOutTangent;
  const Vec2 current_in = key->tangents ? key->tangents->in_t : kDefaultInTangent;
  models::SpatialTangents tangents;
  if (edit_kind == kMotionEditOutgoing) {
    tangents = {.out_t = edit, .in_t = mirror ? opposite : current_in};
  } else if (edit_kind == kMotionEditIncoming) {
    tangents = {.out_t = mirror ? opposite : current_out, .in_t = edit};
  } else {
    return;
  }
  (void)param.set_keyframe_tangents(edit_tick, tangents);
}

std::size_t motion_samples_per_segment(std::size_t segments) {
  if (kMotionSamplesPerSegment * segments <= kMotionPathPointBudget) return kMotionSamplesPerSegment;
  return std::max<std::size_t>(kMotionPathPointBudget / segments, 2);
}

}  // namespace

std::optional<Clip> find_projected_clip(const Sequence& sequence, std::string_view clip_id) {
  if (clip_id.empty()) return std::nullopt;
  for (const Track& track : sequence.tracks) {
    if (track.kind == TrackKind::Audio) continue;
    for (const Clip& clip : track.clips) {
      if (clip.id.view() == clip_id) return clip;
    }
  }
  return std::nullopt;
}

void append_path_commands(std::string& out, std::span<const std::pair<float, float>> points) {
  bool first = true;
  for (const auto& [x, y] : points) {
    if (first) {
      fmt::format_to(std::back_inserter(out), "M {:.2f} {:.2f}", x, y);
    } else {
      fmt::format_to(std::back_inserter(out), " L {:.2f} {:.2f}", x, y);
    }
    first = false;
  }
}

MotionPath motion_path_in_viewport(const Sequence& sequence, std::string_view clip_id, float viewport_width,
                                   float viewport_height, float zoom, float pan_x, float pan_y,
                                   std::int32_t selected_tick, std::int32_t edit_kind, std::int32_t edit_tick,
                                   float edit_x, float edit_y, bool mirror) {
  const std::optional<Clip> clip = find_projected_clip(sequence, clip_id);
  if (!clip || clip->kf_position.empty()) return {};
  models::Param<Vec2> param = models::Param<Vec2>::keyframed(vec2_param(clip->kf_position));
  motion_apply_live_edit(param, edit_kind, edit_tick, edit_x, edit_y, mirror);
  const PreviewMapping m =
      preview_mapping(sequence.width, sequence.height, viewport_width, viewport_height, zoom, pan_x, pan_y);
  if (!m.maps()) return {};
  const float cw = m.cw();
  const float ch = m.ch();
  const auto to_view = [&](Vec2 v) {
    return std::pair{m.to_viewport_x(v.x * cw + cw / 2.0F), m.to_viewport_y(v.y * ch + ch / 2.0F)};
  };

  const std::span<const models::Keyframe<Vec2>> keys = param.keyframes();
  MotionPath path;
  if (keys.size() >= 2) {
    const std::size_t segments = keys.size() - 1;
    const std::size_t count = motion_samples_per_segment(segments);
    std::vector<std::pair<float, float>> points;
    points.reserve(segments * count + 1);
    for (std::size_t k = 0; k < segments; ++k) {
      const auto t0 = static_cast<double>(keys[k].tick);
      const auto t1 = static_cast<double>(keys[k + 1].tick);
      for (std::size_t j = 0; j < count; ++j) {
        const double t = t0 + (static_cast<double>(j) / static_cast<double>(count)) * (t1 - t0);
        points.push_back(to_view(param.sample_at(t)));
      }
    }
    points.push_back(to_view(param.sample_at(static_cast<double>(keys.back().tick))));
    std::string commands;
    commands.reserve(points.size() * 16);
    append_path_commands(commands, points);
    path.commands = std::move(commands);
  }

  std::vector<MotionPathKeyframe> rows;
  rows.reserve(keys.size());
  for (const models::Keyframe<Vec2>& key : keys) {
    MotionPathKeyframe row;
    row.tick = clamp_i32(key.tick);
    std::tie(row.x, row.y) = to_view(key.value);
    if (selected_tick >= 0 && key.tick == selected_tick) {
      row.selected = true;
      row.has_tangents = true;
      const Vec2 o = key.tangents ? key.tangents->out_t : kDefaultOutTangent;
      const Vec2 i = key.tangents ? key.tangents->in_t : kDefaultInTangent;
      std::tie(row.in_x, row.in_y) = to_view({key.value.x + i.x, key.value.y + i.y});
      std::tie(row.out_x, row.out_y) = to_view({key.value.x + o.x, key.value.y + o.y});
    }
    rows.push_back(row);
  }
  path.keyframes = std::move(rows);
  path.visible = true;
  return path;
}

MotionPathDragResolution resolve_motion_path_drag(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                                  float pointer_x, float pointer_y, float viewport_width,
                                                  float viewport_height, float zoom, float pan_x, float pan_y,
                                                  std::int32_t edit_kind, std::int32_t keyframe_tick) {
  if (edit_kind == 0 || keyframe_tick < 0) return {};
  const std::optional<Clip> clip = find_projected_clip(sequence, clip_id);
  if (!clip) return {};
  const ParamKeyframe* row = nullptr;
  for (const ParamKeyframe& candidate : clip->kf_position) {
    if (candidate.tick == keyframe_tick) {
      row = &candidate;
      break;
    }
  }
  if (row == nullptr) return {};
  const PreviewMapping m =
      preview_mapping(sequence.width, sequence.height, viewport_width, viewport_height, zoom, pan_x, pan_y);
  if (!m.maps()) return {};
  const SampledTransform t = sampled_transform(*clip, tick);
  const float ux = (m.to_canvas_x(pointer_x) - m.cw() / 2.0F) / m.cw();
  const float uy = (m.to_canvas_y(pointer_y) - m.ch() / 2.0F) / m.ch();
  MotionPathDragResolution r{.anchor_x = t.anchor_x,
                             .anchor_y = t.anchor_y,
                             .opacity = t.opacity,
                             .rotation = t.rotation,
                             .scale_x = t.scale_x,
                             .scale_y = t.scale_y,
                             .valid = true};
  if (edit_kind == kMotionEditPoint) {
    r.value_x = ux;
    r.value_y = uy;
  } else if (edit_kind == kMotionEditOutgoing || edit_kind == kMotionEditIncoming) {
    r.value_x = ux - row->value_x;
    r.value_y = uy - row->value_y;
  } else {
    return {};
  }
  return r;
}

PositionCommitBits position_keyframe_commit_bits(const ParamKeyframe& row) {
  return {.easing = easing_from_ui(row),
          .has_tangents = row.has_tangents,
          .out = {row.tangent_out_x, row.tangent_out_y},
          .in = {row.tangent_in_x, row.tangent_in_y}};
}

}  // namespace velmora::projection
