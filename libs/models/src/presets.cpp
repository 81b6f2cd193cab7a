#include "velmora/models/presets.hpp"

#include <algorithm>

#include "velmora/core/time.hpp"

namespace velmora::models {
namespace {

// Segments of this many ticks or fewer are never expanded, whatever the preset.
constexpr std::int64_t kMaxUnexpandedSpan = 7;

const std::array<PresetRow, 8> kBounceOut{{
    {0.0F, 0.0F, Easing::ease_in()},
    {0.3636F, 1.0F, Easing::ease_out()},
    {0.5454F, 0.75F, Easing::ease_in()},
    {0.7272F, 1.0F, Easing::ease_out()},
    {0.8181F, 0.9375F, Easing::ease_in()},
    {0.909F, 1.0F, Easing::ease_out()},
    {0.9545F, 0.984375F, Easing::ease_in()},
    {1.0F, 1.0F, Easing::linear()},
}};

const std::array<PresetRow, 6> kElasticOut{{
    {0.0F, 0.0F, Easing::ease_in_out()},
    {0.3F, 1.25F, Easing::ease_in_out()},
    {0.55F, 0.875F, Easing::ease_in_out()},
    {0.75F, 1.0625F, Easing::ease_in_out()},
    {0.9F, 0.96875F, Easing::ease_in_out()},
    {1.0F, 1.0F, Easing::linear()},
}};

const std::array<PresetRow, 3> kBackOut{{
    {0.0F, 0.0F, Easing::ease_out()},
    {0.6F, 1.1F, Easing::ease_in_out()},
    {1.0F, 1.0F, Easing::linear()},
}};

// One forward pass making the offsets strictly increasing.
void push_forward(std::span<std::uint64_t> o) {
  for (std::size_t i = 1; i < o.size(); ++i) {
    if (o[i] <= o[i - 1]) o[i] = o[i - 1] + 1;
  }
}

}  // namespace

std::span<const PresetRow> preset_rows(PiecewiseEasingPreset preset) {
  switch (preset) {
    case PiecewiseEasingPreset::BounceOut: return kBounceOut;
    case PiecewiseEasingPreset::ElasticOut: return kElasticOut;
    case PiecewiseEasingPreset::BackOut: return kBackOut;
  }
  return kBackOut;
}

bool preset_ticks(PiecewiseEasingPreset preset, std::int64_t left_tick, std::int64_t right_tick,
                  std::span<std::int64_t> out) {
  const std::span<const PresetRow> rows = preset_rows(preset);
  const std::size_t n = rows.size();
  if (out.size() != n) return false;

  // A span beyond the i64 range is refused; below it, offsets from left_tick
  // stay under 2^63 + n, so the unsigned arithmetic below cannot wrap even at
  // the ends of the tick range.
  std::int64_t span = 0;
  if (__builtin_sub_overflow(right_tick, left_tick, &span) || span <= kMaxUnexpandedSpan) return false;
  const auto last = static_cast<std::uint64_t>(span);

  std::array<std::uint64_t, kMaxPresetRows> scratch{};
  const std::span<std::uint64_t> o(scratch.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t offset =
        core::round_to_i64(static_cast<double>(rows[i].tick_fraction) * static_cast<double>(span));
    o[i] = static_cast<std::uint64_t>(std::clamp<std::int64_t>(offset, 0, span));
  }
  o[0] = 0;
  o[n - 1] = last;
  push_forward(o);

  if (o[n - 1] > last) {
    const std::uint64_t back = o[n - 1] - last;
    for (std::size_t i = 0; i < n; ++i) {
      if (o[i] > 0) o[i] = o[i] > back + 1 ? o[i] - back : 1;
    }
    o[n - 1] = last;
    push_forward(o);
    if (o[n - 1] != last || o[0] != 0) return false;
  }

  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::int64_t>(static_cast<std::uint64_t>(left_tick) + o[i]);
  return true;
}

}  // namespace velmora::models
