#include "velmora/models/json/slot_json.hpp"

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

}  // namespace velmora::models
