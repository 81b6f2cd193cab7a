#include "velmora/models/retiming.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "velmora/core/format.hpp"

namespace velmora::models {

namespace {

using core::Rational;
using core::RationalTime;

__extension__ typedef __int128 i128;

constexpr Easing kLinear = Easing::linear();
constexpr Easing kEaseIn = Easing::ease_in();
constexpr Easing kEaseOut = Easing::ease_out();
constexpr Easing kEaseInOut = Easing::ease_in_out();

constexpr std::array<SpeedPresetKey, 3> kHero = {
    {{0, 1.5F, kEaseInOut}, {500, 0.3F, kEaseInOut}, {1000, 1.5F, kLinear}}};
constexpr std::array<SpeedPresetKey, 3> kMontage = {
    {{0, 2.0F, kEaseInOut}, {500, 0.5F, kEaseInOut}, {1000, 2.0F, kLinear}}};
constexpr std::array<SpeedPresetKey, 4> kBullet = {
    {{0, 3.0F, kEaseInOut}, {400, 0.25F, kEaseInOut}, {600, 0.25F, kEaseInOut}, {1000, 3.0F, kLinear}}};
constexpr std::array<SpeedPresetKey, 2> kRampUp = {{{0, 0.4F, kEaseIn}, {1000, 2.5F, kLinear}}};
constexpr std::array<SpeedPresetKey, 2> kRampDown = {{{0, 2.5F, kEaseOut}, {1000, 0.4F, kLinear}}};
constexpr std::array<SpeedPresetKey, 5> kJumpCut = {
    {{0, 1.0F, kLinear}, {250, 3.0F, kLinear}, {500, 1.0F, kLinear}, {750, 3.0F, kLinear}, {1000, 1.0F, kLinear}}};
constexpr std::array<SpeedPresetKey, 3> kFlashIn = {{{0, 3.0F, kEaseOut}, {300, 1.0F, kLinear}, {1000, 1.0F, kLinear}}};
constexpr std::array<SpeedPresetKey, 3> kFlashOut = {{{0, 1.0F, kLinear}, {700, 1.0F, kEaseIn}, {1000, 3.0F, kLinear}}};

const std::array<SpeedPresetSpec, 8> kSpeedPresets = {{
    {"hero", kHero},
    {"montage", kMontage},
    {"bullet", kBullet},
    {"ramp_up", kRampUp},
    {"ramp_down", kRampDown},
    {"jump_cut", kJumpCut},
    {"flash_in", kFlashIn},
    {"flash_out", kFlashOut},
}};

std::unexpected<ModelError> invalid_retiming(std::string message) {
  return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

constexpr double kPerMille = static_cast<double>(kSpeedCurveTicks);

}  // namespace

Param<float> SpeedPresetSpec::curve() const {
  std::vector<Keyframe<float>> ks;
  ks.reserve(keys.size());
  for (const SpeedPresetKey& k : keys) ks.push_back({k.tick, k.value, k.easing, std::nullopt});
  return Param<float>::keyframed(std::move(ks));
}

std::span<const SpeedPresetSpec> speed_presets() { return kSpeedPresets; }

std::optional<Param<float>> speed_preset(std::string_view name) {
  for (const SpeedPresetSpec& preset : kSpeedPresets) {
    if (preset.name == name) return preset.curve();
  }
  return std::nullopt;
}

bool has_speed_ramp(const Param<float>& curve) {
  const float* c = curve.constant_value();
  return c == nullptr || !(*c == 1.0F);
}

std::expected<void, ModelError> validate_speed_curve(const Param<float>& curve) {
  if (auto ok = curve.validate_shape(); !ok) return ok;
  for (const Keyframe<float>& kf : curve.keyframes()) {
    if (kf.tick < 0 || kf.tick > kSpeedCurveTicks) {
      return invalid_retiming(fmt::format("speed ramp keyframe tick {} is outside 0..={}", kf.tick, kSpeedCurveTicks));
    }
  }
  return curve.for_each_value([](const float& v) -> std::expected<void, ModelError> {
    if (!(v >= kMinRampSpeed && v <= kMaxRampSpeed)) {  // NaN fails too
      return invalid_retiming(fmt::format("speed ramp value {} must be within {}..={}", core::format_f32(v),
                                          core::format_f32(kMinRampSpeed), core::format_f32(kMaxRampSpeed)));
    }
    return {};
  });
}

double speed_curve_integral(const Param<float>& curve, double x) {
  const double p = std::isnan(x) ? x : std::clamp(x, 0.0, 1.0);
  if (const float* c = curve.constant_value()) return p * static_cast<double>(*c);

  const std::span<const Keyframe<float>> ks = curve.keyframes();
  if (ks.empty()) return 0.0;
  const auto t_of = [&](std::size_t i) { return static_cast<double>(ks[i].tick) / kPerMille; };
  const auto s_of = [&](std::size_t i) { return static_cast<double>(ks[i].value); };

  const double t0 = t_of(0);
  double acc = std::min(p, t0) * s_of(0);
  if (t0 >= p) return acc;
  for (std::size_t i = 0; i + 1 < ks.size(); ++i) {
    const double ti = t_of(i);
    const double tn = t_of(i + 1);
    const double span = tn - ti;
    if (span > 0.0) {
      const double e = std::min(p, tn);
      const auto u = static_cast<float>((e - ti) / span);
      const auto area = static_cast<double>(ks[i].easing.integral_to(u));
      const double si = s_of(i);
      acc += span * (static_cast<double>(u) * si + (s_of(i + 1) - si) * area);
    }
    if (tn >= p) return acc;
  }
  acc += (p - t_of(ks.size() - 1)) * s_of(ks.size() - 1);
  return acc;
}

std::expected<Param<float>, ModelError> speed_curve_subsegment(const Param<float>& curve, double from, double to) {
  if (!(from >= 0.0 && from < to && to <= 1.0)) {
    return invalid_retiming("speed-ramp subsegment must satisfy 0 <= from < to <= 1");
  }
  if (curve.is_constant()) return curve;

  const std::span<const Keyframe<float>> ks = curve.keyframes();
  const double a = from * kPerMille;
  const double b = to * kPerMille;

  std::vector<double> cuts;
  cuts.reserve(ks.size() + 2);
  cuts.push_back(a);
  for (const Keyframe<float>& kf : ks) {
    const auto t = static_cast<double>(kf.tick);
    if (a < t && t < b) cuts.push_back(t);
  }
  cuts.push_back(b);

  std::vector<Keyframe<float>> out;
  out.reserve(cuts.size());
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const double c = cuts[i];
    const bool last = i + 1 == cuts.size();
    std::int64_t tick = 0;
    if (last) {
      tick = kSpeedCurveTicks;
    } else if (i > 0) {
      tick = core::round_to_i64((c - a) / (b - a) * kPerMille);
    }
    if (i > 0 && tick <= out.back().tick)
      return invalid_retiming("speed-ramp keyframe is too close to the split boundary");

    Easing easing = kLinear;
    if (!last) {
      // The number of keyframes at or before the cut; the segment holding the
      // cut starts at the last of them.
      std::size_t lo = 0;
      std::size_t hi = ks.size();
      while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (static_cast<double>(ks[mid].tick) <= c) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      if (lo > 0 && lo < ks.size() && !(ks[lo - 1].value == ks[lo].value)) {
        const Keyframe<float>& left = ks[lo - 1];
        const auto ts = static_cast<double>(left.tick);
        const auto te = static_cast<double>(ks[lo].tick);
        const double next = cuts[i + 1];
        if (next - te > std::numeric_limits<double>::epsilon()) {
          return invalid_retiming("speed-ramp split crossed an untracked keyframe");
        }
        const auto fraction = [&](double v) {
          const double u = (v - ts) / (te - ts);
          return static_cast<float>(std::isnan(u) ? u : std::clamp(u, 0.0, 1.0));
        };
        auto sub = left.easing.subsegment(fraction(c), fraction(next));
        if (!sub) return std::unexpected(sub.error());
        easing = *sub;
      }
    }
    out.push_back({tick, curve.sample_at(c), easing, std::nullopt});
  }

  Param<float> result = Param<float>::keyframed(std::move(out));
  if (auto ok = validate_speed_curve(result); !ok) return std::unexpected(ok.error());
  return result;
}

std::expected<std::pair<Param<float>, Param<float>>, ModelError> split_speed_curve(const Param<float>& curve,
                                                                                   double at) {
  if (!(std::isfinite(at) && at > 0.0 && at < 1.0)) {
    return invalid_retiming("speed-ramp split must lie strictly inside the clip");
  }
  if (curve.is_constant()) return std::pair{curve, curve};
  auto first = speed_curve_subsegment(curve, 0.0, at);
  if (!first) return std::unexpected(first.error());
  auto second = speed_curve_subsegment(curve, at, 1.0);
  if (!second) return std::unexpected(second.error());
  return std::pair{std::move(*first), std::move(*second)};
}

std::expected<std::optional<RationalTime>, ModelError> source_time_at(const ClipRetiming& clip,
                                                                      const Param<float>& speed_curve,
                                                                      RationalTime time) {
  const Rational timeline_rate = clip.timeline.start.rate;
  if (time.rate != timeline_rate) return std::unexpected(ModelError::rate_mismatch(time.rate, timeline_rate));

  // Compared in 128 bits so that neither time - start nor start + duration can
  // wrap: a clip reaching past the i64 range still contains its late ticks.
  const i128 wide_offset = static_cast<i128>(time.value) - static_cast<i128>(clip.timeline.start.value);
  if (wide_offset < 0 || wide_offset >= static_cast<i128>(clip.timeline.duration.value)) return std::nullopt;
  if (!clip.source) return std::nullopt;
  const core::TimeRange& source = *clip.source;
  if (clip.freeze_frame) return source.start;

  // 0 <= offset < duration, so it fits.
  const auto offset = static_cast<std::int64_t>(wide_offset);
  const std::int64_t lo = source.start.value;
  const std::int64_t last = source.duration.value > 0 ? source.duration.value - 1 : 0;
  std::int64_t hi = 0;
  if (__builtin_add_overflow(lo, last, &hi)) return std::unexpected(ModelError::time_overflow());

  std::int64_t k = 0;
  if (has_speed_ramp(speed_curve)) {
    const double pos =
        static_cast<double>(offset) / static_cast<double>(std::max<std::int64_t>(clip.timeline.duration.value, 1));
    const double total = speed_curve_integral(speed_curve, 1.0);
    const double frac = total > 0.0 ? speed_curve_integral(speed_curve, pos) / total : pos;
    k = core::round_to_i64(static_cast<double>(source.duration.value) * frac);
  } else {
    if (clip.speed.num <= 0 || clip.speed.den <= 0) return invalid_retiming("speed must be positive");
    std::int64_t scaled = 0;
    if (__builtin_mul_overflow(offset, static_cast<std::int64_t>(clip.speed.num), &scaled)) {
      return std::unexpected(ModelError::time_overflow());
    }
    k = core::resample(RationalTime{scaled / clip.speed.den, timeline_rate}, source.start.rate).value;
  }

  // Exact in 128 bits, then clamped: a step past either end lands on it.
  const i128 s = clip.reversed ? static_cast<i128>(hi) - k : static_cast<i128>(lo) + k;
  const std::int64_t clamped = s < lo ? lo : (s > hi ? hi : static_cast<std::int64_t>(s));
  return RationalTime{clamped, source.start.rate};
}

}  // namespace velmora::models
