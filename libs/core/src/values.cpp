#include "velmora/core/values.hpp"

#include <fmt/format.h>

#include "velmora/core/format.hpp"

namespace velmora::core {

namespace {

std::string f32(float v) { return format_f32(v); }

}  // namespace

std::string debug(float value) { return f32(value); }
std::string debug(const Vec2& v) { return fmt::format("Vec2 {{ x: {}, y: {} }}", f32(v.x), f32(v.y)); }
std::string debug(const Rgba& c) { return fmt::format("Rgba {{ r: {}, g: {}, b: {}, a: {} }}", c.r, c.g, c.b, c.a); }
std::string debug(const Scale2& s) { return fmt::format("Scale2 {{ x: {}, y: {} }}", f32(s.x), f32(s.y)); }
std::string debug(const CropRect& c) {
  return fmt::format("CropRect {{ x: {}, y: {}, w: {}, h: {} }}", f32(c.x), f32(c.y), f32(c.w), f32(c.h));
}

std::string ShapePathPoint::debug() const {
  return fmt::format("ShapePathPoint {{ anchor: {}, handle_in: {}, handle_out: {} }}", core::debug(anchor),
                     core::debug(handle_in), core::debug(handle_out));
}

}  // namespace velmora::core
