#pragma once
// Multi-keyframe easing presets: bounces, elastic wobbles and back-out
// overshoots that one easing cannot draw, expanded into several keyframes.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "velmora/models/easing.hpp"
#include "velmora/models/param_keyframe.hpp"

namespace velmora::models {

enum class PiecewiseEasingPreset : std::uint8_t { BounceOut = 0, ElasticOut = 1, BackOut = 2 };

// One intermediate keyframe: where it sits in the segment's duration, where its
// value sits between the segment's end values (above 1 overshoots), and the
// easing towards the next row.
struct PresetRow {
  float tick_fraction;
  float value_fraction;
  Easing easing;
};

// The preset's fixed rows: first (0, 0), last (1, 1), tick fractions rising.
std::span<const PresetRow> preset_rows(PiecewiseEasingPreset preset);

// The most rows any preset has, for fixed scratch space.
inline constexpr std::size_t kMaxPresetRows = 8;

// Value types a preset can expand.
template <typename T>
concept PresetValue = std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Scale2>;

// The keyframe ticks of the preset's rows over left_tick..right_tick, written
// into out (which must hold the preset's row count). False when the segment is
// too short (7 ticks or fewer) or its rows cannot be placed on distinct ticks;
// the segment then stays as it is.
bool preset_ticks(PiecewiseEasingPreset preset, std::int64_t left_tick, std::int64_t right_tick,
                  std::span<std::int64_t> out);

// The keyframes replacing the segment left..right, both ends included. The
// first keeps left's tangents, the last right's; inner keyframes have none.
template <PresetValue T>
std::vector<Keyframe<T>> expand_preset(PiecewiseEasingPreset preset, const Keyframe<T>& left,
                                       const Keyframe<T>& right) {
  const std::span<const PresetRow> rows = preset_rows(preset);
  std::array<std::int64_t, kMaxPresetRows> ticks{};
  const std::span<std::int64_t> t(ticks.data(), rows.size());
  if (!preset_ticks(preset, left.tick, right.tick, t)) return {left, right};

  std::vector<Keyframe<T>> out;
  out.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Keyframe<T> k;
    k.tick = t[i];
    k.value = Lerp<T>::lerp(left.value, right.value, rows[i].value_fraction);
    k.easing = rows[i].easing;
    if (i == 0) k.tangents = left.tangents;
    if (i + 1 == rows.size()) k.tangents = right.tangents;
    out.push_back(k);
  }
  return out;
}

}  // namespace velmora::models
