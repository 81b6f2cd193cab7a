#include "velmora/models/motion_blur.hpp"

#include <cmath>

#include <fmt/format.h>

#include "velmora/core/format.hpp"

namespace velmora::models {

std::expected<void, ModelError> MotionBlur::validate() const {
  if (!(std::isfinite(shutter_deg) && shutter_deg >= 0.0F && shutter_deg <= 720.0F)) {
    return std::unexpected(ModelError::invalid_parameter(
        fmt::format("motion blur shutter_deg = {} out of range [0, 720]", core::format_f32(shutter_deg))));
  }
  if (samples < 2 || samples > 32) {
    return std::unexpected(
        ModelError::invalid_parameter(fmt::format("motion blur samples = {} out of range [2, 32]", samples)));
  }
  return {};
}

std::string MotionBlur::debug() const {
  return fmt::format("MotionBlur {{ enabled: {}, shutter_deg: {}, samples: {} }}", enabled,
                     core::format_f32(shutter_deg), samples);
}

}  // namespace velmora::models
