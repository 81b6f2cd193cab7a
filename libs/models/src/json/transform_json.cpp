#include "json/transform_json.hpp"

#include <cstddef>
#include <utility>

#include "json/param_json.hpp"

namespace velmora::models {

namespace json = core::json;

void write_transform(json::Writer& w, const AnimatedTransform& t) {
  w.begin_object();
  w.key("position");
  write_param(w, t.position);
  if (!is_constant(t.anchor_point, Vec2{0.5F, 0.5F})) {
    w.key("anchor_point");
    write_param(w, t.anchor_point);
  }
  w.key("scale");
  write_param(w, t.scale);
  w.key("rotation");
  write_param(w, t.rotation);
  w.key("opacity");
  write_param(w, t.opacity);
  w.end_object();
}

json::Result<AnimatedTransform> read_transform(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"position"}, {"anchor_point"}, {"scale"}, {"rotation"}, {"opacity"}};
  AnimatedTransform t;
  auto r = json::read_record(v, "AnimatedTransform", kFields,
                             [&](std::size_t i, const json::Value& value) -> json::Result<void> {
                               switch (i) {
                                 case 0: return json::store(t.position, read_param<Vec2>(value));
                                 case 1: return json::store(t.anchor_point, read_param<Vec2>(value));
                                 case 2: return json::store(t.scale, read_param<Scale2>(value));
                                 case 3: return json::store(t.rotation, read_param<float>(value));
                                 default: return json::store(t.opacity, read_param<float>(value));
                               }
                             });
  if (!r) return std::unexpected(std::move(r.error()));
  return t;
}

}  // namespace velmora::models
