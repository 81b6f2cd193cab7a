#pragma once
// JSON forms shared by every record of the project and template files: the
// time values, the identifiers and keyed maps written as sorted pairs.
//
//   Rational      {"num": 30, "den": 1}
//   RationalTime  {"value": 48, "rate": {"num": 24, "den": 1}}
//   TimeRange     {"start": RationalTime, "duration": RationalTime}
//   ids           a bare unsigned decimal integer
//   maps          [[key, value], ...] sorted ascending by key
//
// Readers take the value as it stands (a zero denominator included); the time
// arithmetic guards invalid rates where it uses them. Reading an identifier
// raises its type's counter past it, so ids made afterwards never collide with
// one read from a document.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "velmora/core/json.hpp"
#include "velmora/core/time.hpp"
#include "velmora/models/ids.hpp"

namespace velmora::models {

// ---- Time values ----

void write_rational(core::json::Writer& w, core::Rational r);
void write_rational_time(core::json::Writer& w, core::RationalTime t);
void write_time_range(core::json::Writer& w, const core::TimeRange& r);
// The time, or null when absent.
void write_optional_rational_time(core::json::Writer& w, const std::optional<core::RationalTime>& t);

// Every key is required; "num" and "den" are i32, "value" is i64. Messages
// name the records "struct Rational", "struct RationalTime", "struct TimeRange".
core::json::Result<core::Rational> read_rational(const core::json::Value& v);
core::json::Result<core::RationalTime> read_rational_time(const core::json::Value& v);
core::json::Result<core::TimeRange> read_time_range(const core::json::Value& v);
// null reads as absent, anything else as a RationalTime.
core::json::Result<std::optional<core::RationalTime>> read_optional_rational_time(const core::json::Value& v);

// ---- Identifiers ----

template <typename T>
struct is_id : std::false_type {};
template <typename Tag>
struct is_id<Id<Tag>> : std::true_type {};
template <typename T>
concept IdType = is_id<T>::value;

template <typename Tag>
void write_id(core::json::Writer& w, Id<Tag> id) {
  w.uint_value(id.value());
}

// A JSON integer that fits a u64: "invalid value: integer `-1`, expected u64"
// for a negative one, "invalid type: {}, expected u64" for anything else.
// On success the id's counter is raised past it.
template <IdType I>
core::json::Result<I> read_id(const core::json::Value& v) {
  auto n = core::json::read_u64(v);
  if (!n) return std::unexpected(std::move(n.error()));
  const I id(*n);
  I::observe(id);
  return id;
}

// ---- Keyed maps as sorted [key, value] pairs ----

namespace sorted_map {

// How a key type is written, read and ordered. Identifiers order numerically,
// names by their UTF-8 bytes taken as unsigned (a prefix first).
template <typename K>
struct KeyForm;

template <typename Tag>
struct KeyForm<Id<Tag>> {
  static void write(core::json::Writer& w, Id<Tag> key) { w.uint_value(key.value()); }
  static core::json::Result<Id<Tag>> read(const core::json::Value& v) { return read_id<Id<Tag>>(v); }
  static bool less(Id<Tag> a, Id<Tag> b) { return a.value() < b.value(); }
};

template <>
struct KeyForm<std::string> {
  static void write(core::json::Writer& w, const std::string& key) { w.string_value(key); }
  // "invalid type: {}, expected a string"
  static core::json::Result<std::string> read(const core::json::Value& v) { return core::json::read_string(v); }
  static bool less(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  }
};

// Writes `map` as an array of [key, value] pairs sorted by key ("[]" when
// empty); `write_value(writer, value)` writes one value. The entries are
// sorted by reference, never copied.
template <typename Map, typename WriteValue>
void serialize(core::json::Writer& w, const Map& map, WriteValue&& write_value) {
  using Key = typename Map::key_type;
  using Entry = typename Map::value_type;
  std::vector<const Entry*> entries;
  entries.reserve(map.size());
  for (const Entry& e : map) entries.push_back(&e);
  std::sort(entries.begin(), entries.end(),
            [](const Entry* a, const Entry* b) { return KeyForm<Key>::less(a->first, b->first); });
  w.begin_array();
  for (const Entry* e : entries) {
    w.begin_array();
    KeyForm<Key>::write(w, e->first);
    write_value(w, e->second);
    w.end_array();
  }
  w.end_array();
}

// Reads the pair array back; `read_value(value)` returns Result<mapped>.
// Refusals: "invalid type: {}, expected a sequence" for the map, the pair
// messages of core::json::read_pair for each element ("a tuple of size 2",
// "fewer elements in array"), the key's and the value's own messages. A key
// given twice keeps the last pair. The first failure ends the read and no
// partial map is returned (identifier counters already raised stay raised).
template <typename Map, typename ReadValue>
core::json::Result<Map> deserialize(const core::json::Value& v, ReadValue&& read_value) {
  using Key = typename Map::key_type;
  if (!v.is_array()) return std::unexpected(core::json::invalid_type(v, "a sequence"));
  const core::json::Array& elements = v.as_array();
  std::vector<std::pair<Key, typename Map::mapped_type>> pairs;
  pairs.reserve(elements.size());
  for (const core::json::Value& element : elements) {
    auto pair = core::json::read_pair(
        element, [](const core::json::Value& k) { return KeyForm<Key>::read(k); }, read_value);
    if (!pair) return std::unexpected(std::move(pair.error()));
    pairs.push_back(std::move(*pair));
  }
  Map map;
  if constexpr (requires { map.reserve(pairs.size()); }) map.reserve(pairs.size());
  for (auto& [key, value] : pairs) map.insert_or_assign(std::move(key), std::move(value));
  return map;
}

}  // namespace sorted_map

}  // namespace velmora::models
