#pragma once
// The small conversions every projection shares: ids and ticks as the UI
// carries them, model keyframes as UI rows, and the texts shown on and about
// a clip.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "projection/params.hpp"
#include "projection/records.hpp"
#include "velmora/core/time.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/kinds.hpp"
#include "velmora/models/marker.hpp"
#include "velmora/models/media.hpp"
#include "velmora/models/project.hpp"

namespace velmora::projection {

// A 64-bit tick saturated to the UI's int range.
constexpr std::int32_t clamp_i32(std::int64_t value) {
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}
List<std::int32_t> clamp_i32(std::span<const std::int64_t> values);

// Track kinds convert by index in both directions.
constexpr TrackKind to_ui_kind(models::TrackKind kind) { return static_cast<TrackKind>(kind); }
constexpr models::TrackKind to_model_kind(TrackKind kind) { return static_cast<models::TrackKind>(kind); }

// A sum of ticks that saturates instead of wrapping.
std::int64_t saturating_add(std::int64_t a, std::int64_t b);

// The decimal text of an identifier.
Text id_text(std::uint64_t id);

// Bytes as display text: every ill-formed UTF-8 sequence becomes U+FFFD.
std::string lossy_text(std::string_view bytes);

// The two value components a keyframe row carries for each value type;
// colours carry none.
inline std::pair<float, float> ui_components(float v) { return {v, 0.0F}; }
inline std::pair<float, float> ui_components(const models::Vec2& v) { return {v.x, v.y}; }
inline std::pair<float, float> ui_components(const models::Scale2& v) { return {v.x, v.y}; }
inline std::pair<float, float> ui_components(const models::Rgba&) { return {0.0F, 0.0F}; }

// One UI row per model keyframe, at start_tick + the keyframe's tick (so rows
// carry absolute timeline ticks); a constant gives no rows.
template <typename T>
List<ParamKeyframe> keyframes_to_ui(const models::Param<T>& param, std::int64_t start_tick) {
  const auto keys = param.keyframes();
  if (keys.empty()) return {};
  std::vector<ParamKeyframe> rows;
  rows.reserve(keys.size());
  for (const models::Keyframe<T>& key : keys) {
    const UiEasing easing = easing_to_ui(key.easing);
    const auto [x, y] = ui_components(key.value);
    ParamKeyframe row{.ease_x1 = easing.x1,
                      .ease_x2 = easing.x2,
                      .ease_y1 = easing.y1,
                      .ease_y2 = easing.y2,
                      .easing = easing.code,
                      .has_tangents = key.tangents.has_value(),
                      .tick = clamp_i32(saturating_add(start_tick, key.tick)),
                      .value_x = x,
                      .value_y = y};
    if (key.tangents) {
      row.tangent_in_x = key.tangents->in_t.x;
      row.tangent_in_y = key.tangents->in_t.y;
      row.tangent_out_x = key.tangents->out_t.x;
      row.tangent_out_y = key.tangents->out_t.y;
    }
    rows.push_back(row);
  }
  return rows;
}

// The last path component without its extension, as std::filesystem::path's
// stem() gives it ("a/.profile" keeps its dot, "a/b/" has none).
std::string_view file_stem(std::string_view path);

// The file stem of the media path, or "Media <id>".
std::string media_name(const models::MediaSource& media);

List<EffectView> project_effects(std::span<const models::EffectInstance> effects);

// The speed ramp as rows at per-mille ticks (none for a constant curve), and
// 49 samples of it across the clip (none for the plain constant 1).
List<ParamKeyframe> speed_curve_to_ui(const models::Clip& clip);
List<float> speed_curve_samples(const models::Clip& clip);

// How far the clip's start can move earlier and its end later, in timeline
// ticks, before the source runs out.
struct TrimRooms {
  std::int32_t head = 0;
  std::int32_t tail = 0;
  friend bool operator==(const TrimRooms&, const TrimRooms&) = default;
};
inline constexpr std::int32_t kUnlimitedTrimRoom = 536'870'911;
TrimRooms trim_rooms(const models::Project& project, const models::Clip& clip);

struct ClipLabels {
  std::string name;
  std::string text;
};
ClipLabels clip_labels(const models::Project& project, const models::Clip& clip);

// "2x", "~1.2x", "R", "2x R" or "".
std::string speed_label(const models::Clip& clip);
// "4.0s", "1:05", "1:02:03".
std::string clip_duration_label(const core::RationalTime& duration);

TextClipStyle clip_text_style(const models::Clip& clip);
TimelineMarker marker_to_ui(const models::Marker& marker);

}  // namespace velmora::projection
