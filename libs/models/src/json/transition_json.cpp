#include "json/transition_json.hpp"

#include <cstddef>
#include <utility>

#include "json_forms.hpp"

namespace velmora::models {

namespace json = core::json;

void write_transition(json::Writer& w, const Transition& t) {
  w.begin_object();
  w.key("left");
  write_id(w, t.left);
  w.key("right");
  write_id(w, t.right);
  w.key("transition_id");
  w.string_value(t.transition_id);
  w.key("duration");
  w.int_value(t.duration);
  w.end_object();
}

json::Result<Transition> read_transition(const json::Value& v) {
  static constexpr json::Field kFields[] = {
      {"left", true}, {"right", true}, {"transition_id", true}, {"duration", true}};
  Transition t;
  auto r =
      json::read_record(v, "Transition", kFields, [&](std::size_t i, const json::Value& value) -> json::Result<void> {
        switch (i) {
          case 0: return json::store(t.left, read_id<ClipId>(value));
          case 1: return json::store(t.right, read_id<ClipId>(value));
          case 2: return json::store(t.transition_id, json::read_string(value));
          default: return json::store(t.duration, json::read_i64(value));
        }
      });
  if (!r) return std::unexpected(std::move(r.error()));
  return t;
}

}  // namespace velmora::models
