#pragma once
// A chroma key removing one key colour from a visual clip.

#include <array>
#include <cstdint>
#include <expected>
#include <string>

#include "velmora/models/clip_param.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/param.hpp"

namespace velmora::models {

struct ChromaKey {
  std::array<std::uint8_t, 3> rgb;  // the key colour, red, green, blue; no default
  Param<float> strength;            // keying tolerance, 0..=1
  Param<float> shadow;              // shadow retention, 0..=1

  explicit ChromaKey(std::array<std::uint8_t, 3> key_rgb) : rgb(key_rgb) {}

  // strength, then shadow; any key colour is valid.
  [[nodiscard]] std::expected<void, ModelError> validate() const;
  // The values at a tick, kept to 0..=1.
  [[nodiscard]] float strength_at(double tick) const;
  [[nodiscard]] float shadow_at(double tick) const;
  // The parameter a ChromaStrength or ChromaShadow address reaches, or nullptr.
  [[nodiscard]] Param<float>* param(LookParam address);
  [[nodiscard]] const Param<float>* param(LookParam address) const;
  // Both parameters or neither.
  std::expected<void, ModelError> shift_ticks(std::int64_t delta);
  // "ChromaKey { rgb: [0, 255, 0], strength: Constant(0.4), shadow: Constant(0) }"
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const ChromaKey&, const ChromaKey&) = default;
};

}  // namespace velmora::models
