#pragma once
// Mapping parsed JSON values onto typed values and records.
//
// Every reader returns the value or the first failure, worded as the record
// readers of the project and template files report it:
//   "invalid type: floating point `2.5`, expected u32"
//   "invalid value: integer `300`, expected u8"
//   "missing field `id`"
//   "unknown variant `x`, expected one of `a`, `b`"
// Each failure notes the value at fault (Error::at), so a caller holding the
// text can add "at line L column C" with Error::locate.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "velmora/core/json_error.hpp"
#include "velmora/core/json_value.hpp"

namespace velmora::core::json {

// Integers: only a JSON integer inside the type's range. An integer outside
// fails with "invalid value: integer `{}`, expected u32", any other value with
// "invalid type: {}, expected u32" (the type's name: u8, u16, u32, u64, i8,
// i16, i32, i64).
Result<std::uint8_t> read_u8(const Value& v);
Result<std::uint16_t> read_u16(const Value& v);
Result<std::uint32_t> read_u32(const Value& v);
Result<std::uint64_t> read_u64(const Value& v);
Result<std::int8_t> read_i8(const Value& v);
Result<std::int16_t> read_i16(const Value& v);
Result<std::int32_t> read_i32(const Value& v);
Result<std::int64_t> read_i64(const Value& v);

// Floats: any JSON number, integers included, rounded to the type. A number
// too large for an f32 fails with "invalid value: floating point `{}`,
// expected f32" rather than turning into an infinity no writer can store.
Result<float> read_f32(const Value& v);
Result<double> read_f64(const Value& v);

// "invalid type: {}, expected a boolean" / "..., expected a string".
Result<bool> read_bool(const Value& v);
Result<std::string> read_string(const Value& v);
// A view into the tree, valid while the tree lives.
Result<std::string_view> read_str(const Value& v);

// Stores a reader's value into `target`, or passes its failure on; keeps the
// member visitors of record readers to one line per member:
//   case 0: return store(clip.id, read_u64(value));
template <typename T, typename U>
Result<void> store(T& target, Result<U>&& read) {
  if (!read) return std::unexpected(std::move(read.error()));
  target = std::move(*read);
  return {};
}

// null reads as nullopt; anything else through `read`.
template <typename Read>
auto read_optional(const Value& v, Read&& read)
    -> Result<std::optional<typename std::invoke_result_t<Read&, const Value&>::value_type>> {
  using T = typename std::invoke_result_t<Read&, const Value&>::value_type;
  if (v.is_null()) return std::optional<T>{};
  auto r = read(v);
  if (!r) return std::unexpected(std::move(r.error()));
  return std::optional<T>{std::move(*r)};
}

// A JSON array read element by element; anything else fails with
// "invalid type: {}, expected a sequence". The first bad element ends it.
template <typename Read>
auto read_seq(const Value& v, Read&& read)
    -> Result<std::vector<typename std::invoke_result_t<Read&, const Value&>::value_type>> {
  using T = typename std::invoke_result_t<Read&, const Value&>::value_type;
  if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence").at(v));
  std::vector<T> out;
  out.reserve(v.as_array().size());
  for (const Value& e : v.as_array()) {
    auto r = read(e);
    if (!r) return std::unexpected(std::move(r.error()));
    out.push_back(std::move(*r));
  }
  return out;
}

// A two-element array [key, value] read as a pair. Not an array: "invalid
// type: {}, expected a tuple of size 2"; 0 or 1 elements: "invalid length {},
// expected a tuple of size 2"; more than two (tested only once key and value
// have read): "invalid length {}, expected fewer elements in array".
template <typename ReadKey, typename ReadValue>
auto read_pair(const Value& v, ReadKey&& read_key, ReadValue&& read_value)
    -> Result<std::pair<typename std::invoke_result_t<ReadKey&, const Value&>::value_type,
                        typename std::invoke_result_t<ReadValue&, const Value&>::value_type>> {
  constexpr std::string_view kTuple = "a tuple of size 2";
  if (!v.is_array()) return std::unexpected(invalid_type(v, kTuple).at(v));
  const Array& a = v.as_array();
  if (a.empty()) return std::unexpected(invalid_length(0, kTuple).at(v));
  auto k = read_key(a[0]);
  if (!k) return std::unexpected(std::move(k.error()));
  if (a.size() < 2) return std::unexpected(invalid_length(1, kTuple).at(v));
  auto val = read_value(a[1]);
  if (!val) return std::unexpected(std::move(val.error()));
  if (a.size() > 2) return std::unexpected(invalid_length(a.size(), "fewer elements in array").at(v));
  return std::pair{std::move(*k), std::move(*val)};
}

// An enumeration without data: its name as a string, or an object whose only
// member is the name with the value null ({"multiply": null}). Returns the
// index of the name in `names`. Failures: "unknown variant `{}`, expected one
// of ..."; "invalid value: map, expected map with a single key"; a non-null
// member value "invalid type: {}, expected unit variant"; any other value
// "invalid type: {}, expected string or map".
Result<std::size_t> read_enum(const Value& v, std::span<const std::string_view> names);

// An enumeration whose variants may carry data: a bare name (payload null
// pointer) or a one-member object {"Name": payload}. Same failures as
// read_enum, apart from the payload, which is left to the caller.
struct VariantRef {
  std::size_t index = 0;
  const Value* payload = nullptr;
};
Result<VariantRef> read_variant(const Value& v, std::span<const std::string_view> names);

// One member of a record, in the record's member order.
struct Field {
  std::string_view name;
  bool required = false;
  // A legacy name read as the same member; giving both is a duplicate field.
  std::string_view alias = {};
};

struct RecordRules {
  // A known member given twice in the text fails with "duplicate field `{}`"
  // instead of keeping the last value.
  bool refuse_repeated_keys = false;
  // A member that is no field fails with "unknown field `{}`, expected ...".
  bool refuse_unknown_fields = false;
};

namespace detail {
struct FieldVisitor {
  void* context;
  Result<void> (*call)(void* context, std::size_t field, const Value& value);
};
Result<void> read_record(const Value& v, std::string_view record, std::span<const Field> fields, FieldVisitor visit,
                         RecordRules rules);
}  // namespace detail

// Reads a record named `record` ("Clip" gives "struct Clip" in messages).
// `visit(field_index, value)` reads one member and returns Result<void>.
//
// An object: members visited in ascending key order, unknown keys skipped
// with their values, the first failing member ends the read; then the
// required fields are checked in field order ("missing field `{}`").
// An array: values in field order; fewer than the required fields fail with
// "invalid length {n}, expected struct {record} with {fields} elements", more
// values than fields with "invalid length {n}, expected fewer elements in
// array". Anything else: "invalid type: {}, expected struct {record}".
// Fields not visited keep whatever default the caller set before the call.
template <typename Visit>
Result<void> read_record(const Value& v, std::string_view record, std::span<const Field> fields, Visit&& visit,
                         RecordRules rules = {}) {
  using V = std::remove_reference_t<Visit>;
  detail::FieldVisitor fv{
      const_cast<void*>(static_cast<const void*>(std::addressof(visit))),
      [](void* c, std::size_t i, const Value& value) -> Result<void> { return (*static_cast<V*>(c))(i, value); }};
  return detail::read_record(v, record, fields, fv, rules);
}

}  // namespace velmora::core::json
