#pragma once
// An animatable parameter: one constant value, or keyframes along an integer
// tick axis with an easing shaping each segment. The owner gives ticks their
// unit and checks value ranges; this type checks only the keyframe structure.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "velmora/models/easing.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/param_keyframe.hpp"
#include "velmora/models/presets.hpp"
#include "velmora/models/values.hpp"

namespace velmora::models {

// An owner's range check: a value in, success or the owner's error out.
template <typename F, typename T>
concept ValueCheck = std::is_invocable_r_v<std::expected<void, ModelError>, F&, const T&>;

// A tick-to-tick mapping, e.g. frames to audio sample positions.
template <typename F>
concept TickMap = std::is_invocable_r_v<std::int64_t, F&, std::int64_t>;

// How many keys of a tick-sorted list lie at or before `tick`, where sampling
// finds its segment; `tick_of` reads a key's tick, so lists of other key
// shapes sample the same way. Within 0..=size even on an unsorted list.
template <typename Key, typename TickOf>
std::size_t keyframes_at_or_before(std::span<const Key> keys, double tick, TickOf tick_of) {
  std::size_t lo = 0;
  std::size_t hi = keys.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (static_cast<double>(tick_of(keys[mid])) <= tick) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

template <AnimatableValue T>
class Param {
 public:
  struct Constant {
    T value{};
    friend bool operator==(const Constant&, const Constant&) = default;
  };
  struct Keyframed {
    std::vector<Keyframe<T>> keyframes;
    friend bool operator==(const Keyframed&, const Keyframed&) = default;
  };
  using Variant = std::variant<Constant, Keyframed>;

  Param() = default;  // a constant default value
  // Swaps in place: g++ 12 at -O3 misreads std::swap's moved-from temporary
  // as uninitialised.
  friend void swap(Param& a, Param& b) noexcept { a.data_.swap(b.data_); }
  static Param constant(T value) { return Param(Constant{value}); }
  // Takes the list as it is, e.g. as read from a project file: it is neither
  // sorted nor checked (validate_shape does that), and sampling copes with it.
  static Param keyframed(std::vector<Keyframe<T>> keyframes) { return Param(Keyframed{std::move(keyframes)}); }

  [[nodiscard]] bool is_constant() const { return std::holds_alternative<Constant>(data_); }
  [[nodiscard]] const Variant& variant() const { return data_; }
  // The constant value, or null when keyframed.
  [[nodiscard]] const T* constant_value() const {
    const Constant* c = std::get_if<Constant>(&data_);
    return c != nullptr ? &c->value : nullptr;
  }
  // The keyframes; empty for a constant.
  [[nodiscard]] std::span<const Keyframe<T>> keyframes() const {
    const Keyframed* k = std::get_if<Keyframed>(&data_);
    return k != nullptr ? std::span<const Keyframe<T>>(k->keyframes) : std::span<const Keyframe<T>>();
  }
  // The keyframe at exactly this tick, or null.
  [[nodiscard]] const Keyframe<T>* keyframe_at(std::int64_t tick) const {
    const std::span<const Keyframe<T>> ks = keyframes();
    const std::size_t i = lower_index(ks, tick);
    return i < ks.size() && ks[i].tick == tick ? &ks[i] : nullptr;
  }

  // The value at a possibly fractional tick. Allocation-free and logarithmic.
  // Lists that validate_shape would reject never make it read outside the list
  // or divide by zero: an empty list samples as T{}; a NaN tick samples as the
  // first keyframe; an unsorted list still searches within bounds, and a
  // segment whose ticks do not increase yields its left value.
  [[nodiscard]] T sample_at(double tick) const {
    if (const Constant* c = std::get_if<Constant>(&data_)) return c->value;
    const std::vector<Keyframe<T>>& ks = std::get<Keyframed>(data_).keyframes;
    if (ks.empty()) return T{};
    if (!(tick > static_cast<double>(ks.front().tick))) return ks.front().value;
    if (tick >= static_cast<double>(ks.back().tick)) return ks.back().value;

    // Here first < tick < last, so the list holds two keyframes or more.
    const std::size_t lo =
        keyframes_at_or_before(std::span<const Keyframe<T>>(ks), tick, [](const Keyframe<T>& k) { return k.tick; });
    const std::size_t i = std::clamp<std::size_t>(lo, 1, ks.size() - 1);
    const Keyframe<T>& left = ks[i - 1];
    const Keyframe<T>& right = ks[i];

    std::int64_t diff = 0;
    const double span = __builtin_sub_overflow(right.tick, left.tick, &diff)
                            ? static_cast<double>(right.tick) - static_cast<double>(left.tick)
                            : static_cast<double>(diff);
    if (!(span > 0.0)) return left.value;
    const auto u = static_cast<float>((tick - static_cast<double>(left.tick)) / span);
    return SegmentSample<T>::segment_sample(left, right, left.easing.apply(u));
  }

  [[nodiscard]] T sample(std::int64_t tick) const { return sample_at(static_cast<double>(tick)); }

  // Drops any keyframes.
  void set_constant(T value) { data_ = Constant{value}; }

  // Adds a keyframe in tick order, or replaces value and easing of the one at
  // this tick (keeping its tangents). A constant's old value is not kept.
  void set_keyframe(std::int64_t tick, T value, Easing easing) {
    Keyframed* k = std::get_if<Keyframed>(&data_);
    if (k == nullptr) {
      data_ = Keyframed{{Keyframe<T>{tick, value, easing, std::nullopt}}};
      return;
    }
    std::vector<Keyframe<T>>& ks = k->keyframes;
    const std::size_t i = lower_index(ks, tick);
    if (i < ks.size() && ks[i].tick == tick) {
      ks[i].value = value;
      ks[i].easing = easing;
      return;
    }
    ks.insert(ks.begin() + static_cast<std::ptrdiff_t>(i), Keyframe<T>{tick, value, easing, std::nullopt});
  }

  // Removing the only keyframe freezes its value as a constant. False, and no
  // change, when there is no keyframe at exactly this tick.
  bool remove_keyframe(std::int64_t tick) {
    Keyframed* k = std::get_if<Keyframed>(&data_);
    if (k == nullptr) return false;
    std::vector<Keyframe<T>>& ks = k->keyframes;
    const std::size_t i = lower_index(ks, tick);
    if (i >= ks.size() || ks[i].tick != tick) return false;
    if (ks.size() == 1) {
      data_ = Constant{ks.front().value};
      return true;
    }
    ks.erase(ks.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  // The same, the frozen constant passed through `keep` (a keyframe may lie
  // past the range its constant must keep to).
  template <typename Keep>
    requires std::is_invocable_r_v<T, Keep&, T>
  bool remove_keyframe(std::int64_t tick, Keep&& keep) {
    if (!remove_keyframe(tick)) return false;
    if (const Constant* c = std::get_if<Constant>(&data_)) data_ = Constant{keep(c->value)};
    return true;
  }

  // Sets, or with nullopt clears, the motion-path tangents of one keyframe.
  std::expected<void, ModelError> set_keyframe_tangents(std::int64_t tick, std::optional<SpatialTangents> tangents)
    requires std::same_as<T, Vec2>
  {
    Keyframed* k = std::get_if<Keyframed>(&data_);
    const std::size_t i = k != nullptr ? lower_index(k->keyframes, tick) : 0;
    if (k == nullptr || i >= k->keyframes.size() || k->keyframes[i].tick != tick) {
      return std::unexpected(ModelError::invalid_parameter(fmt::format("no keyframe at {} to set tangents", tick)));
    }
    if (tangents) {
      if (auto ok = tangents->validate(); !ok) return ok;
    }
    k->keyframes[i].tangents = tangents;
    return {};
  }

  // Moves every keyframe by delta ticks; on overflow nothing moves.
  std::expected<void, ModelError> shift_ticks(std::int64_t delta) {
    Keyframed* k = std::get_if<Keyframed>(&data_);
    if (k == nullptr) return {};
    for (const Keyframe<T>& kf : k->keyframes) {
      std::int64_t moved = 0;
      if (__builtin_add_overflow(kf.tick, delta, &moved)) return std::unexpected(ModelError::time_overflow());
    }
    for (Keyframe<T>& kf : k->keyframes) kf.tick += delta;
    return {};
  }

  // The first structural fault: an empty list, ticks not strictly increasing,
  // then per keyframe an invalid easing or out-of-range tangents.
  [[nodiscard]] std::expected<void, ModelError> validate_shape() const
    requires(!std::same_as<T, CropRect>)
  {
    const Keyframed* k = std::get_if<Keyframed>(&data_);
    if (k == nullptr) return {};
    const std::vector<Keyframe<T>>& ks = k->keyframes;
    if (ks.empty()) return std::unexpected(ModelError::invalid_parameter("keyframed param with no keyframes"));
    for (std::size_t i = 1; i < ks.size(); ++i) {
      if (ks[i].tick <= ks[i - 1].tick) {
        return std::unexpected(ModelError::invalid_parameter("keyframes must be strictly sorted by tick"));
      }
    }
    for (const Keyframe<T>& kf : ks) {
      if (auto ok = kf.easing.validate(); !ok) return ok;
      if (kf.tangents) {
        if (auto ok = kf.tangents->validate(); !ok) return ok;
      }
    }
    return {};
  }

  // Runs an owner's range check over every stored value, in list order,
  // stopping at its first error.
  template <ValueCheck<T> Check>
  std::expected<void, ModelError> for_each_value(Check&& check) const
    requires(std::same_as<T, float> || std::same_as<T, Vec2>)
  {
    if (const Constant* c = std::get_if<Constant>(&data_)) return check(c->value);
    for (const Keyframe<T>& kf : std::get<Keyframed>(data_).keyframes) {
      if (auto ok = check(kf.value); !ok) return ok;
    }
    return {};
  }

  // The check of a value an easing preset may carry past its range: the
  // constant must pass `check`, a keyframe only needs to be finite (the
  // preset stores its overshoot there and sampling keeps what is drawn in
  // range). A non-finite keyframe is refused with `check`'s own error.
  template <ValueCheck<T> Check>
  std::expected<void, ModelError> for_each_value_past_range(Check&& check) const
    requires(std::same_as<T, float> || std::same_as<T, Vec2>)
  {
    if (const Constant* c = std::get_if<Constant>(&data_)) return check(c->value);
    for (const Keyframe<T>& kf : std::get<Keyframed>(data_).keyframes) {
      if (is_finite_value(kf.value)) continue;
      if (auto ok = check(kf.value); !ok) return ok;
    }
    return {};
  }

  // A copy with every keyframe tick replaced by f(tick). Nothing is re-sorted:
  // f must keep the order.
  template <TickMap F>
  [[nodiscard]] Param map_ticks(F&& f) const
    requires std::same_as<T, float>
  {
    Param out = *this;
    if (Keyframed* k = std::get_if<Keyframed>(&out.data_)) {
      for (Keyframe<T>& kf : k->keyframes) kf.tick = f(kf.tick);
    }
    return out;
  }

  // Replaces the segment starting at the keyframe at `tick` by the preset's
  // keyframes. Segments of 7 ticks or fewer are left as they are.
  std::expected<void, ModelError> apply_easing_preset(std::int64_t tick, PiecewiseEasingPreset preset)
    requires PresetValue<T>
  {
    Keyframed* k = std::get_if<Keyframed>(&data_);
    if (k == nullptr) {
      return std::unexpected(ModelError::invalid_parameter("easing preset requires a keyframed parameter"));
    }
    std::vector<Keyframe<T>>& ks = k->keyframes;
    const std::size_t i = lower_index(ks, tick);
    if (i >= ks.size() || ks[i].tick != tick) {
      return std::unexpected(
          ModelError::invalid_parameter(fmt::format("no keyframe at tick {} for easing preset", tick)));
    }
    if (i + 1 == ks.size()) {
      return std::unexpected(
          ModelError::invalid_parameter("easing preset requires a following keyframe on the segment"));
    }
    const Keyframe<T> left = ks[i];
    const Keyframe<T> right = ks[i + 1];
    const std::vector<Keyframe<T>> expanded = expand_preset(preset, left, right);
    std::erase_if(ks, [&](const Keyframe<T>& kf) { return kf.tick > left.tick && kf.tick < right.tick; });
    for (const Keyframe<T>& kf : expanded) set_keyframe(kf.tick, kf.value, kf.easing);
    return {};
  }

  // "Constant(5)" or "Keyframed { keyframes: [Keyframe { tick: 0, ... }] }".
  [[nodiscard]] std::string debug() const {
    using models::debug;
    if (const Constant* c = std::get_if<Constant>(&data_)) return fmt::format("Constant({})", debug(c->value));
    std::string out = "Keyframed { keyframes: [";
    bool first = true;
    for (const Keyframe<T>& kf : std::get<Keyframed>(data_).keyframes) {
      if (!first) out += ", ";
      first = false;
      out += fmt::format("Keyframe {{ tick: {}, value: {}, easing: {}, tangents: {} }}", kf.tick, debug(kf.value),
                         kf.easing.debug(), kf.tangents ? fmt::format("Some({})", kf.tangents->debug()) : "None");
    }
    return out + "] }";
  }

  friend bool operator==(const Param&, const Param&) = default;

 private:
  explicit Param(Variant data) : data_(std::move(data)) {}

  // The first index whose tick is not below `tick`. Always within 0..=size,
  // even on a list that is not sorted.
  static std::size_t lower_index(std::span<const Keyframe<T>> ks, std::int64_t tick) {
    std::size_t lo = 0;
    std::size_t hi = ks.size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (ks[mid].tick < tick) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  }

  static bool is_finite_value(float v) { return std::isfinite(v); }
  static bool is_finite_value(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

  Variant data_{};
};

}  // namespace velmora::models
