#include "json/easing_json.hpp"

#include <cstddef>
#include <utility>

#include "json/param_json.hpp"

namespace velmora::models {

namespace json = core::json;

void write_easing(json::Writer& w, const Easing& easing) {
  if (!easing.is_bezier()) {
    w.string_value(kEasingNames[static_cast<std::size_t>(easing.kind())]);
    return;
  }
  w.begin_object();
  w.key("bezier");
  w.begin_object();
  w.key("points");
  w.begin_array();
  for (const float p : easing.points()) w.f32_value(p);
  w.end_array();
  w.end_object();
  w.end_object();
}

json::Result<Easing> read_easing(const json::Value& v) {
  auto variant = json::read_variant(v, kEasingNames);
  if (!variant) return std::unexpected(std::move(variant.error()));
  const json::Value* payload = variant->payload;
  if (variant->index < 5) {
    if (payload != nullptr && !payload->is_null()) {
      return std::unexpected(json::invalid_type(*payload, "unit variant"));
    }
    constexpr std::array<Easing, 5> kPlain{Easing::linear(), Easing::ease_in(), Easing::ease_out(),
                                           Easing::ease_in_out(), Easing::hold()};
    return kPlain[variant->index];
  }
  // A bare "bezier" lacks its points.
  if (payload == nullptr) {
    return std::unexpected(json::invalid_type_described("unit variant", "struct variant Easing::Bezier").at(v));
  }
  static constexpr json::Field kFields[] = {{"points", true}};
  Easing::Points points{};
  auto read = json::read_record(*payload, "variant Easing::Bezier", kFields,
                                [&](std::size_t, const json::Value& value) -> json::Result<void> {
                                  return json::store(points, read_array<4>(value, json::read_f32));
                                });
  if (!read) return std::unexpected(std::move(read.error()));
  return Easing::bezier(points);
}

}  // namespace velmora::models
