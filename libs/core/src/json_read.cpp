#include "velmora/core/json_read.hpp"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace velmora::core::json {
namespace {

template <typename T>
Result<T> read_unsigned(const Value& v, std::string_view name) {
  if (!v.is_integer()) return std::unexpected(invalid_type(v, name));
  const auto u = v.as_u64();
  if (!u || *u > std::numeric_limits<T>::max()) return std::unexpected(invalid_value(v, name));
  return static_cast<T>(*u);
}

template <typename T>
Result<T> read_signed(const Value& v, std::string_view name) {
  if (!v.is_integer()) return std::unexpected(invalid_type(v, name));
  const auto i = v.as_i64();
  if (!i || *i < std::numeric_limits<T>::min() || *i > std::numeric_limits<T>::max()) {
    return std::unexpected(invalid_value(v, name));
  }
  return static_cast<T>(*i);
}

// Names are short and mostly differ in length or first byte.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

std::optional<std::size_t> index_of(std::string_view name, std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

}  // namespace

Result<std::uint8_t> read_u8(const Value& v) { return read_unsigned<std::uint8_t>(v, "u8"); }
Result<std::uint16_t> read_u16(const Value& v) { return read_unsigned<std::uint16_t>(v, "u16"); }
Result<std::uint32_t> read_u32(const Value& v) { return read_unsigned<std::uint32_t>(v, "u32"); }
Result<std::uint64_t> read_u64(const Value& v) { return read_unsigned<std::uint64_t>(v, "u64"); }
Result<std::int8_t> read_i8(const Value& v) { return read_signed<std::int8_t>(v, "i8"); }
Result<std::int16_t> read_i16(const Value& v) { return read_signed<std::int16_t>(v, "i16"); }
Result<std::int32_t> read_i32(const Value& v) { return read_signed<std::int32_t>(v, "i32"); }
Result<std::int64_t> read_i64(const Value& v) { return read_signed<std::int64_t>(v, "i64"); }

Result<float> read_f32(const Value& v) {
  if (v.is_integer()) {
    // Straight from the integer, so the value is rounded once.
    const float m = static_cast<float>(v.magnitude());
    return v.is_negative_integer() ? -m : m;
  }
  if (!v.is_float()) return std::unexpected(invalid_type(v, "f32"));
  const double d = *v.as_f64();
  if (std::isnan(d)) return static_cast<float>(d);
  // Beyond the largest f32 plus half its spacing the value would round to an
  // infinity; refuse it rather than read a number no writer can store.
  constexpr double kLimit = static_cast<double>(FLT_MAX) + 0x1p103;
  if (std::fabs(d) >= kLimit) return std::unexpected(invalid_value(v, "f32"));
  return static_cast<float>(d);
}

Result<double> read_f64(const Value& v) {
  if (auto d = v.as_f64()) return *d;
  return std::unexpected(invalid_type(v, "f64"));
}

Result<bool> read_bool(const Value& v) {
  if (v.is_bool()) return v.as_bool();
  return std::unexpected(invalid_type(v, "a boolean"));
}

Result<std::string> read_string(const Value& v) {
  if (v.is_string()) return std::string(v.as_string());
  return std::unexpected(invalid_type(v, "a string"));
}

Result<std::string_view> read_str(const Value& v) {
  if (v.is_string()) return v.as_string();
  return std::unexpected(invalid_type(v, "a string"));
}

Result<VariantRef> read_variant(const Value& v, std::span<const std::string_view> names) {
  if (v.is_string()) {
    if (auto i = index_of(v.as_string(), names)) return VariantRef{*i, nullptr};
    return std::unexpected(unknown_variant(v.as_string(), names).at(v));
  }
  if (v.is_object()) {
    const Object& o = v.as_object();
    if (o.size() != 1) return std::unexpected(invalid_value(v, "map with a single key"));
    const Member& m = *o.begin();
    if (auto i = index_of(m.key(), names)) return VariantRef{*i, &m.value()};
    return std::unexpected(unknown_variant(m.key(), names).at(v));
  }
  return std::unexpected(invalid_type(v, "string or map"));
}

Result<std::size_t> read_enum(const Value& v, std::span<const std::string_view> names) {
  auto r = read_variant(v, names);
  if (!r) return std::unexpected(std::move(r.error()));
  if (r->payload != nullptr && !r->payload->is_null()) {
    return std::unexpected(invalid_type(*r->payload, "unit variant"));
  }
  return r->index;
}

namespace detail {

Result<void> read_record(const Value& v, std::string_view record, std::span<const Field> fields, FieldVisitor visit,
                         RecordRules rules) {
  if (v.is_object()) {
    // One bit per field; records of more than 256 fields take the slow road.
    std::array<std::uint64_t, 4> inline_bits{};
    std::vector<std::uint64_t> heap_bits;
    std::uint64_t* seen = inline_bits.data();
    if (fields.size() > inline_bits.size() * 64) {
      heap_bits.resize((fields.size() + 63) / 64);
      seen = heap_bits.data();
    }
    auto is_seen = [&](std::size_t i) { return ((seen[i / 64] >> (i % 64)) & 1U) != 0; };
    const Object& object = v.as_object();
    object.prefetch_members();
    for (const Member& m : object) {
      const std::string_view key = m.key();
      std::size_t i = 0;
      for (; i < fields.size(); ++i) {
        if (same_name(fields[i].name, key) || (!fields[i].alias.empty() && same_name(fields[i].alias, key))) break;
      }
      if (i == fields.size()) {
        if (rules.refuse_unknown_fields) {
          std::vector<std::string_view> names;
          names.reserve(fields.size());
          for (const Field& f : fields) names.push_back(f.name);
          return std::unexpected(unknown_field(m.key(), names).at(m.value()));
        }
        continue;
      }
      if (is_seen(i) || (rules.refuse_repeated_keys && m.repeated())) {
        return std::unexpected(duplicate_field(fields[i].name).at(m.value()));
      }
      seen[i / 64] |= std::uint64_t{1} << (i % 64);
      if (auto r = visit.call(visit.context, i, m.value()); !r) return r;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].required && !is_seen(i)) return std::unexpected(missing_field(fields[i].name).at(v));
    }
    return {};
  }
  if (v.is_array()) {
    const Array& a = v.as_array();
    const std::size_t n = std::min(a.size(), fields.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (auto r = visit.call(visit.context, i, a[i]); !r) return r;
    }
    for (std::size_t i = a.size(); i < fields.size(); ++i) {
      if (fields[i].required) {
        return std::unexpected(
            invalid_length(a.size(), fmt::format("struct {} with {} elements", record, fields.size())).at(v));
      }
    }
    if (a.size() > fields.size()) {
      return std::unexpected(invalid_length(a.size(), "fewer elements in array").at(v));
    }
    return {};
  }
  return std::unexpected(invalid_type(v, fmt::format("struct {}", record)));
}

}  // namespace detail
}  // namespace velmora::core::json
