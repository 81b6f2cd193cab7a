#pragma once
// What each argument record and enumeration declares once, and what both its
// reader and its schema are built from: field keys in order, presence, the
// descriptions the model reads, and the key policy.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "velmora/ai/tools/records.hpp"

namespace velmora::ai::wire {

enum class Presence : std::uint8_t {
  Required,
  // May be left out, null, or left off the end of the array form.
  Optional,
  // May be left out or null, but the array form must hold its element; the
  // schema lists it as required with null admitted.
  OptionalNeeded,
};

template <typename R, typename M>
struct FieldDef {
  using Record = R;
  using Member = M;
  std::string_view key;
  M R::*member;
  Presence presence;
  std::string_view description;
  std::uint32_t min_items = 0;  // 0: no bound written
  std::uint32_t max_items = 0;
};

template <typename T>
inline constexpr bool kIsOptional = false;
template <typename T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

// Required unless the member is optional.
template <typename R, typename M>
constexpr FieldDef<R, M> field(std::string_view key, M R::*member, std::string_view description = {}) {
  return {key, member, kIsOptional<M> ? Presence::Optional : Presence::Required, description};
}
template <typename R, typename M>
constexpr FieldDef<R, M> needed(std::string_view key, M R::*member, std::string_view description = {}) {
  static_assert(kIsOptional<M>);
  return {key, member, Presence::OptionalNeeded, description};
}
template <typename R, typename M>
constexpr FieldDef<R, M> bounded(std::string_view key, M R::*member, std::uint32_t min_items, std::uint32_t max_items,
                                 std::string_view description) {
  return {key, member, kIsOptional<M> ? Presence::Optional : Presence::Required, description, min_items, max_items};
}

template <typename R>
struct RecordTraits;  // name, description, refuses_unknown, fields

template <typename E>
struct EnumTraits;  // name, names, description, variant_descriptions

template <typename T>
concept ArgumentRecord = requires { RecordTraits<T>::fields; };
template <typename T>
concept WireEnum = std::is_enum_v<T> && requires { EnumTraits<T>::names; };

template <typename R>
inline constexpr std::size_t kFieldCount = std::tuple_size_v<std::remove_cvref_t<decltype(RecordTraits<R>::fields)>>;

template <typename R, typename F>
constexpr void for_each_field(F&& f) {
  std::apply([&](const auto&... defs) { (f(defs), ...); }, RecordTraits<R>::fields);
}

template <typename R>
constexpr std::array<std::string_view, kFieldCount<R>> field_keys() {
  std::array<std::string_view, kFieldCount<R>> keys{};
  std::size_t i = 0;
  for_each_field<R>([&](const auto& def) { keys[i++] = def.key; });
  return keys;
}

}  // namespace velmora::ai::wire
