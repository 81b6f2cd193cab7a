#pragma once
// The plain value types an animatable parameter can hold besides a bare f32,
// and a path point. They sit in core so that drawing code below the clip
// model (compositor, shapes) can use them.

#include <cstdint>
#include <string>

namespace velmora::core {

// A point or offset, x then y.
struct Vec2 {
  float x = 0.0F;
  float y = 0.0F;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

// An 8-bit colour with straight alpha.
struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Per-axis scale factors; the default shows the content at its fitted size.
struct Scale2 {
  float x = 1.0F;
  float y = 1.0F;
  friend bool operator==(const Scale2&, const Scale2&) = default;
};

// The kept region of a source frame in fractions; the default keeps it whole.
struct CropRect {
  float x = 0.0F;
  float y = 0.0F;
  float w = 1.0F;
  float h = 1.0F;
  friend bool operator==(const CropRect&, const CropRect&) = default;
};

// One point of a free-form outline. Handles are positions in the same plane
// as the anchor, not offsets from it; a handle equal to its anchor makes the
// neighbouring segment straight on that side.
struct ShapePathPoint {
  Vec2 anchor;
  Vec2 handle_in;   // control point of the segment arriving here
  Vec2 handle_out;  // control point of the segment leaving here

  [[nodiscard]] std::string debug() const;
  friend bool operator==(const ShapePathPoint&, const ShapePathPoint&) = default;
};

// Diagnostic forms for logs: "Vec2 { x: 1, y: -0.5 }", "Rgba { r: 255, ... }".
std::string debug(float value);
std::string debug(const Vec2& v);
std::string debug(const Rgba& c);
std::string debug(const Scale2& s);
std::string debug(const CropRect& c);

}  // namespace velmora::core
