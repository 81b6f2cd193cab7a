#include "projection/preview_select.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <utility>

#include "projection/helpers.hpp"
#include "projection/params.hpp"
#include "projection/timeline_index.hpp"

namespace velmora::projection {

namespace {

constexpr float kSelectEpsilon = 1.1920929e-7F;
constexpr float kRotateHandleGap = 26.0F;

bool select_track_shown(const Track& track) { return track.kind != TrackKind::Audio && track.enabled; }

bool select_clip_visible(const Clip& clip, std::int32_t tick) {
  const std::int64_t start = clip.span.start.value;
  const std::int64_t end = saturating_add(start, clip.span.duration.value);
  return start <= tick && tick < end && is_composited(clip.generator.view(), clip.media_id.view());
}

bool select_box_contains(const ClipPlacement& p, float x, float y) {
  const float dx = x - p.centre_x;
  const float dy = y - p.centre_y;
  const float c = std::cos(p.rotation);
  const float s = std::sin(p.rotation);
  return std::fabs(c * dx + s * dy) <= p.width / 2.0F && std::fabs(c * dy - s * dx) <= p.height / 2.0F;
}

// The first clip carrying the id on a track that passes; null when none. The
// index's id chain visits the clips with the id in placement order.
const Clip* select_find_clip(const Sequence& sequence, std::string_view clip_id, bool skip_locked) {
  const std::shared_ptr<const TimelineIndex> index = TimelineIndex::of(sequence);
  for (std::uint32_t o = index->find(clip_id); o != kNoIndexedClip; o = index->clip(o).next_same_id) {
    const std::int32_t row = index->clip(o).row;
    const Track& track = sequence.tracks[static_cast<std::size_t>(row)];
    if (!select_track_shown(track) || (skip_locked && track.locked)) continue;
    return &track.clips[o - index->row(row).first];
  }
  return nullptr;
}

// The ordinals of a row's clips that may cover the tick, in row order. The
// index holds starts compactly, so rows in start order are searched instead of
// reading every wide clip record; a clip covering the tick starts within the
// row's longest clip before it.
std::pair<std::uint32_t, std::uint32_t> select_row_candidates(const TimelineIndex& index, const IndexedRow& row,
                                                              std::int64_t tick) {
  if (!row.in_order) return {row.first, row.end};
  const std::span<const IndexedClip> clips = index.clips().subspan(row.first, row.end - row.first);
  const std::int64_t earliest = tick - row.longest;
  const auto from =
      std::partition_point(clips.begin(), clips.end(), [&](const IndexedClip& c) { return c.start <= earliest; });
  const auto to = std::partition_point(from, clips.end(), [&](const IndexedClip& c) { return c.start <= tick; });
  return {row.first + static_cast<std::uint32_t>(from - clips.begin()),
          row.first + static_cast<std::uint32_t>(to - clips.begin())};
}

SampledTransform select_with_live(SampledTransform t, const PreviewDragResolution& live) {
  t.anchor_x = live.anchor_x;
  t.anchor_y = live.anchor_y;
  t.position_x = live.position_x;
  t.position_y = live.position_y;
  t.rotation = live.rotation;
  t.scale_x = live.scale_x;
  t.scale_y = live.scale_y;
  return t;
}

}  // namespace

std::uint32_t canvas_pixels(float size) {
  const double raised = std::round(static_cast<double>(std::fmax(size, 1.0F)));
  if (!(raised > 0.0)) return 0;
  if (raised >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(raised);
}

PreviewMapping preview_mapping(float canvas_width, float canvas_height, float viewport_width, float viewport_height,
                               float zoom, float pan_x, float pan_y) {
  PreviewMapping m;
  m.canvas_width = canvas_pixels(canvas_width);
  m.canvas_height = canvas_pixels(canvas_height);
  const float cw = m.cw();
  const float ch = m.ch();
  float fit = 1.0F;
  if (m.canvas_width != 0 && m.canvas_height != 0) {
    fit = std::fmin(viewport_width / cw, viewport_height / ch);
    if (std::isnan(fit)) fit = viewport_width / cw;
  }
  if (viewport_width <= 0.0F || viewport_height <= 0.0F) fit = 1.0F;
  m.zoom = std::isfinite(zoom) ? std::fmax(zoom, 0.01F) : 1.0F;
  m.scale = m.zoom * fit;
  m.origin_x = pan_x + (viewport_width - cw * m.scale) / 2.0F;
  m.origin_y = pan_y + (viewport_height - ch * m.scale) / 2.0F;
  return m;
}

bool is_composited(std::string_view kind, std::string_view media_id) {
  if (!media_id.empty()) return true;
  return kind == "text" || kind == "rect" || kind == "solid" || kind == "ellipse" || kind == "sticker";
}

PreviewHit hit_test_in_viewport(const Sequence& sequence, std::int32_t tick, float pointer_x, float pointer_y,
                                float viewport_width, float viewport_height, float zoom, float pan_x, float pan_y) {
  const PreviewMapping m =
      preview_mapping(sequence.width, sequence.height, viewport_width, viewport_height, zoom, pan_x, pan_y);
  if (!m.maps()) return {};
  const float x = m.to_canvas_x(pointer_x);
  const float y = m.to_canvas_y(pointer_y);
  if (!(x >= 0.0F && x <= m.cw() && y >= 0.0F && y <= m.ch())) return {};
  const std::shared_ptr<const TimelineIndex> index = TimelineIndex::of(sequence);
  for (std::size_t r = 0; r < sequence.tracks.size(); ++r) {
    const Track& track = sequence.tracks[r];
    if (!select_track_shown(track) || track.locked) continue;
    const IndexedRow& row = index->row(static_cast<std::int32_t>(r));
    const auto [first, end] = select_row_candidates(*index, row, tick);
    for (std::uint32_t ordinal = first; ordinal < end; ++ordinal) {
      // The index's packed rows answer everything; the wide record is not read.
      const IndexedClip& indexed = index->clip(ordinal);
      if (!(indexed.start <= tick && tick < indexed.start + indexed.duration)) continue;
      const IndexedPicture& picture = index->picture(ordinal);
      if (!picture.composited) continue;
      const ClipPlacement p =
          clip_placement(picture.frame, sampled_geometry(picture.geometry, tick), m.canvas_width, m.canvas_height);
      if (select_box_contains(p, x, y)) return {.clip_id = indexed.id, .track_id = track.id};
    }
  }
  return {};
}

bool selected_clip_contains_in_viewport(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                        float point_x, float point_y, float viewport_width, float viewport_height,
                                        float zoom, float pan_x, float pan_y) {
  if (clip_id.empty()) return false;
  const PreviewMapping m =
      preview_mapping(sequence.width, sequence.height, viewport_width, viewport_height, zoom, pan_x, pan_y);
  if (!m.maps()) return false;
  const Clip* clip = select_find_clip(sequence, clip_id, true);
  if (clip == nullptr || !select_clip_visible(*clip, tick)) return false;
  const ClipPlacement p = clip_placement(*clip, sampled_transform(*clip, tick), m.canvas_width, m.canvas_height);
  return select_box_contains(p, m.to_canvas_x(point_x), m.to_canvas_y(point_y));
}

PreviewSelectionBox selection_box_in_viewport(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                              float viewport_width, float viewport_height, float zoom, float pan_x,
                                              float pan_y, const std::optional<PreviewDragResolution>& live) {
  if (clip_id.empty()) return {};
  const Clip* clip = select_find_clip(sequence, clip_id, false);
  if (clip == nullptr || !select_clip_visible(*clip, tick)) return {};
  const PreviewMapping m =
      preview_mapping(sequence.width, sequence.height, viewport_width, viewport_height, zoom, pan_x, pan_y);
  SampledTransform t = sampled_transform(*clip, tick);
  if (live) t = select_with_live(t, *live);
  const ClipPlacement p = clip_placement(*clip, t, m.canvas_width, m.canvas_height);
  const float c = std::cos(p.rotation);
  const float s = std::sin(p.rotation);
  const auto rotated_x = [&](float u, float v) { return m.to_viewport_x(p.centre_x + u * c - v * s); };
  const auto rotated_y = [&](float u, float v) { return m.to_viewport_y(p.centre_y + u * s + v * c); };
  const float hw = p.width / 2.0F;
  const float hh = p.height / 2.0F;
  PreviewSelectionBox box;
  box.x0 = rotated_x(-hw, -hh);
  box.y0 = rotated_y(-hw, -hh);
  box.x1 = rotated_x(hw, -hh);
  box.y1 = rotated_y(hw, -hh);
  box.x2 = rotated_x(hw, hh);
  box.y2 = rotated_y(hw, hh);
  box.x3 = rotated_x(-hw, hh);
  box.y3 = rotated_y(-hw, hh);
  const float au = (t.anchor_x - 0.5F) * p.width;
  const float av = (t.anchor_y - 0.5F) * p.height;
  box.anchor_x = rotated_x(au, av);
  box.anchor_y = rotated_y(au, av);
  const float ex = box.x2 - box.x3;
  const float ey = box.y2 - box.y3;
  const float length = std::fmax(std::hypot(ex, ey), kSelectEpsilon);
  box.handle_x = (box.x2 + box.x3) / 2.0F + kRotateHandleGap * (-ey / length);
  box.handle_y = (box.y2 + box.y3) / 2.0F + kRotateHandleGap * (ex / length);
  box.visible = true;
  return box;
}

PreviewSpritePlacement sprite_placement_in_viewport(const Sequence& sequence, std::string_view clip_id,
                                                    std::int32_t tick, float viewport_width, float viewport_height,
                                                    float zoom, float pan_x, float pan_y,
                                                    const std::optional<PreviewDragResolution>& live) {
  const PreviewMapping m =
      preview_mapping(sequence.width, sequence.height, viewport_width, viewport_height, zoom, pan_x, pan_y);
  if (!m.maps() || clip_id.empty()) return {};
  const Clip* clip = select_find_clip(sequence, clip_id, false);
  if (clip == nullptr || !select_clip_visible(*clip, tick)) return {};

  const float aspect = m.canvas_height != 0 ? m.cw() / m.ch() : 1.0F;
  float fw = std::fmin(viewport_width, viewport_height * aspect);
  if (std::isnan(fw)) fw = viewport_width;
  const float fh = aspect > 0.0F ? fw / aspect : fw;
  const float frame_x = pan_x + (viewport_width - fw * m.zoom) / 2.0F;
  const float frame_y = pan_y + (viewport_height - fh * m.zoom) / 2.0F;

  const SampledTransform applied = sampled_transform(*clip, tick);
  const SampledTransform neutral{.position_x = 0.0F,
                                 .position_y = 0.0F,
                                 .anchor_x = 0.5F,
                                 .anchor_y = 0.5F,
                                 .scale_x = 1.0F,
                                 .scale_y = 1.0F,
                                 .rotation = 0.0F,
                                 .opacity = applied.opacity};
  const ClipPlacement n = clip_placement(*clip, neutral, m.canvas_width, m.canvas_height);
  const bool use_live = live && live->valid;
  SampledTransform shown = use_live ? select_with_live(applied, *live) : applied;
  if (use_live) shown.opacity = live->opacity;
  const ClipPlacement p = clip_placement(*clip, shown, m.canvas_width, m.canvas_height);

  PreviewSpritePlacement out;
  out.height = fh * m.zoom;
  out.opacity = shown.opacity;
  out.pivot_x = m.to_viewport_x(n.centre_x) - frame_x;
  out.pivot_y = m.to_viewport_y(n.centre_y) - frame_y;
  out.rotation = (p.rotation - n.rotation) * 57.29578F;
  out.scale = n.width > kSelectEpsilon ? p.width / n.width : 1.0F;
  out.width = fw * m.zoom;
  out.x = frame_x + (p.centre_x - n.centre_x) * m.scale;
  out.y = frame_y + (p.centre_y - n.centre_y) * m.scale;
  out.visible = true;
  return out;
}

}  // namespace velmora::projection
