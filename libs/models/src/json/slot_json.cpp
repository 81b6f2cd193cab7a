#include "json/slot_json.hpp"

#include <cstddef>
#include <utility>

namespace velmora::models {

namespace json = core::json;

void write_slot_media(json::Writer& w, SlotMedia media) {
  w.string_value(kSlotMediaNames[static_cast<std::size_t>(media)]);
}

json::Result<SlotMedia> read_slot_media(const json::Value& v) {
  auto i = json::read_enum(v, kSlotMediaNames);
  if (!i) return std::unexpected(std::move(i.error()));
  return static_cast<SlotMedia>(*i);
}

void write_replaceable(json::Writer& w, const Replaceable& r) {
  w.begin_object();
  w.key("order");
  w.uint_value(r.order);
  w.key("accepts");
  write_slot_media(w, r.accepts);
  if (r.label) {
    w.key("label");
    w.string_value(*r.label);
  }
  w.end_object();
}

json::Result<Replaceable> read_replaceable(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"order", true}, {"accepts"}, {"label"}};
  Replaceable r;
  auto read =
      json::read_record(v, "Replaceable", kFields, [&](std::size_t i, const json::Value& value) -> json::Result<void> {
        switch (i) {
          case 0: return json::store(r.order, json::read_u32(value));
          case 1: return json::store(r.accepts, read_slot_media(value));
          default: return json::store(r.label, json::read_optional(value, json::read_string));
        }
      });
  if (!read) return std::unexpected(std::move(read.error()));
  return r;
}

}  // namespace velmora::models
