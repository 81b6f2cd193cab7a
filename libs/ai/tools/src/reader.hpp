#pragma once
// Reading edit-tool arguments from a parsed JSON value: one overload per
// field kind, and one template for every declared record and enumeration.
// Each returns the error text of the first problem, or nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "traits.hpp"
#include "velmora/ai/tools/records.hpp"
#include "velmora/core/json_value.hpp"
#include "wire_text.hpp"

namespace velmora::ai::wire {

using ReadError = std::optional<std::string>;
using core::json::Value;

ReadError read_value(const Value& v, std::uint64_t& out);
ReadError read_value(const Value& v, std::uint32_t& out);
ReadError read_value(const Value& v, std::uint8_t& out);
ReadError read_value(const Value& v, double& out);
ReadError read_value(const Value& v, float& out);
ReadError read_value(const Value& v, bool& out);
ReadError read_value(const Value& v, std::string& out);
ReadError read_value(const Value& v, std::vector<std::uint64_t>& out);
ReadError read_value(const Value& v, WireGenerator& out);
ReadError read_value(const Value& v, WireClipParam& out);
ReadError read_value(const Value& v, WireEasing& out);
ReadError read_value(const Value& v, WireScale& out);

template <typename T, std::size_t N>
ReadError read_value(const Value& v, std::array<T, N>& out);
template <WireEnum E>
ReadError read_value(const Value& v, E& out);
template <ArgumentRecord R>
ReadError read_value(const Value& v, R& out);

// "an array of length N".
std::string_view fixed_array_text(std::size_t n);

template <typename T, std::size_t N>
ReadError read_value(const Value& v, std::array<T, N>& out) {
  if (!v.is_array()) return type_error(v, fixed_array_text(N));
  const auto& a = v.as_array();
  const std::size_t n = a.size() < N ? a.size() : N;
  for (std::size_t i = 0; i < n; ++i) {
    if (auto err = read_value(a[i], out[i])) return err;
  }
  if (a.size() < N) return length_error(a.size(), fixed_array_text(N));
  if (a.size() > N) return length_error(a.size(), "fewer elements in array");
  return std::nullopt;
}

// The name of an enumeration value from a string or a one-key object; the
// payload (null for a string) is handed back through `payload`.
ReadError read_variant_name(const Value& v, std::span<const std::string_view> names, std::size_t& index,
                            const Value*& payload);

template <WireEnum E>
ReadError read_value(const Value& v, E& out) {
  std::size_t index = 0;
  const Value* payload = nullptr;
  if (auto err = read_variant_name(v, EnumTraits<E>::names, index, payload)) return err;
  if (payload != nullptr && !payload->is_null()) return type_error(*payload, "unit");
  out = static_cast<E>(index);
  return std::nullopt;
}

template <typename M>
ReadError read_member(const Value& v, M& out) {
  return read_value(v, out);
}
template <typename M>
ReadError read_member(const Value& v, std::optional<M>& out) {
  if (v.is_null()) {
    out.reset();
    return std::nullopt;
  }
  M value{};
  if (auto err = read_value(v, value)) return err;
  out = std::move(value);
  return std::nullopt;
}

template <typename R>
std::string expecting_text() {
  std::string out = "struct ";
  out += RecordTraits<R>::name;
  return out;
}

template <typename R>
std::string positional_text() {
  std::string out = expecting_text<R>() + " with " + std::to_string(kFieldCount<R>);
  out += kFieldCount<R> == 1 ? " element" : " elements";
  return out;
}

template <typename R>
ReadError read_named(const core::json::Object& object, R& out) {
  std::array<bool, kFieldCount<R>> seen{};
  for (const auto& member : object) {
    const std::string_view key = member.key();
    bool matched = false;
    ReadError err;
    std::size_t i = 0;
    for_each_field<R>([&](const auto& def) {
      if (!matched && key == def.key) {
        matched = true;
        seen[i] = true;
        err = read_member(member.value(), out.*(def.member));
      }
      ++i;
    });
    if (err) return err;
    if (!matched && RecordTraits<R>::refuses_unknown) {
      static constexpr auto keys = field_keys<R>();
      return unknown_field_error(key, keys);
    }
  }
  ReadError missing;
  std::size_t i = 0;
  for_each_field<R>([&](const auto& def) {
    if (!missing && !seen[i] && def.presence == Presence::Required) missing = missing_error(def.key);
    ++i;
  });
  return missing;
}

template <typename R>
ReadError read_positional(const core::json::Array& array, R& out) {
  ReadError err;
  std::size_t i = 0;
  for_each_field<R>([&](const auto& def) {
    if (err) return;
    if (i < array.size()) {
      err = read_member(array[i], out.*(def.member));
    } else if (def.presence != Presence::Optional) {
      err = length_error(array.size(), positional_text<R>());
    }
    ++i;
  });
  if (err) return err;
  if (array.size() > kFieldCount<R>) return length_error(array.size(), "fewer elements in array");
  return std::nullopt;
}

template <ArgumentRecord R>
ReadError read_value(const Value& v, R& out) {
  if (v.is_object()) return read_named(v.as_object(), out);
  if (v.is_array()) return read_positional(v.as_array(), out);
  return type_error(v, expecting_text<R>());
}

}  // namespace velmora::ai::wire
