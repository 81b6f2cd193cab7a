#pragma once
// The output frame's shape and the colour behind everything drawn on it.

#include <array>
#include <cstdint>

namespace velmora::models {

// Auto sets no fixed shape; the others are width:height.
enum class CanvasAspect : std::uint8_t { Auto, Ratio16x9, Ratio9x16, Ratio1x1, Ratio4x5, Ratio21x9 };

struct CanvasSettings {
  CanvasAspect aspect = CanvasAspect::Auto;
  std::array<std::uint8_t, 3> background{0, 0, 0};  // red, green, blue

  // Aspect auto on black: what a new timeline has, and what files leave out.
  [[nodiscard]] bool is_default() const {
    return aspect == CanvasAspect::Auto && background[0] == 0 && background[1] == 0 && background[2] == 0;
  }

  friend bool operator==(const CanvasSettings&, const CanvasSettings&) = default;
};

}  // namespace velmora::models
