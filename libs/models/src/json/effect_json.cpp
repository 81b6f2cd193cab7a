#include "json/effect_json.hpp"

#include <cstddef>
#include <string_view>
#include <utility>

#include "json/param_json.hpp"
#include "json_forms.hpp"

namespace velmora::models {

namespace json = core::json;

namespace {

template <AnimatableValue T>
void write_map(json::Writer& w, std::string_view key, const EffectParamMap<T>& map) {
  if (map.empty()) return;
  w.key(key);
  sorted_map::serialize(w, map, write_param<T>);
}

template <AnimatableValue T>
json::Result<EffectParamMap<T>> read_map(const json::Value& v) {
  return sorted_map::deserialize<EffectParamMap<T>>(v, read_param<T>);
}

}  // namespace

void write_effect_instance(json::Writer& w, const EffectInstance& e) {
  w.begin_object();
  w.key("effect_id");
  w.string_value(e.effect_id);
  write_map(w, "params", e.params);
  write_map(w, "color_params", e.color_params);
  write_map(w, "vec2_params", e.vec2_params);
  w.end_object();
}

json::Result<EffectInstance> read_effect_instance(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"effect_id", true}, {"params"}, {"color_params"}, {"vec2_params"}};
  EffectInstance e;
  auto r = json::read_record(v, "EffectInstance", kFields,
                             [&](std::size_t i, const json::Value& value) -> json::Result<void> {
                               switch (i) {
                                 case 0: return json::store(e.effect_id, json::read_string(value));
                                 case 1: return json::store(e.params, read_map<float>(value));
                                 case 2: return json::store(e.color_params, read_map<Rgba>(value));
                                 default: return json::store(e.vec2_params, read_map<Vec2>(value));
                               }
                             });
  if (!r) return std::unexpected(std::move(r.error()));
  return e;
}

}  // namespace velmora::models
