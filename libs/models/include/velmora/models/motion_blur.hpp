#pragma once
// Transform motion blur by temporal supersampling. Not animatable: it changes
// only by replacing the whole record.

#include <cstdint>
#include <expected>
#include <string>

#include "velmora/models/error.hpp"

namespace velmora::models {

struct MotionBlur {
  bool enabled = false;        // off: no supersampling at all
  float shutter_deg = 180.0F;  // 360 spans a frame interval; 0 gives no blur; 0..=720
  std::uint32_t samples = 8;   // sub-frame samples per frame, 2..=32

  // Checked whether enabled or not: shutter first, then samples.
  [[nodiscard]] std::expected<void, ModelError> validate() const;
  // "MotionBlur { enabled: false, shutter_deg: 180, samples: 8 }"
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const MotionBlur&, const MotionBlur&) = default;
};

}  // namespace velmora::models
