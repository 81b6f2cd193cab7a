#pragma once
// JSON Schemas (draft 2020-12) of the edit tools' arguments, built from the
// same declarations the readers use. Nested types are written in place; the
// core JSON objects keep their keys in byte order, which is the order the
// schemas are sent in.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "traits.hpp"
#include "velmora/ai/tools/records.hpp"
#include "velmora/core/json_value.hpp"

namespace velmora::ai::wire {

inline constexpr std::string_view kMetaSchema = "https://json-schema.org/draft/2020-12/schema";

using core::json::Value;

// Building blocks.
void add_property(Value& schema, std::string_view key, bool may_be_omitted, Value property);
void set_description(Value& schema, std::string_view text);
Value make_nullable(Value schema);
Value unit_variant_schema(std::string_view name);
Value keyed_variant_schema(std::string_view name, Value content);
Value tagged_variant_schema(Value variant, std::string_view tag_key, std::string_view name, bool refuses_unknown);
Value typed(std::string_view type);
Value string_list(std::span<const std::string_view> names);

// Plain values and the hand-shaped types.
template <typename T>
struct SchemaTag {};
Value schema_of(SchemaTag<std::uint64_t>);
Value schema_of(SchemaTag<std::uint32_t>);
Value schema_of(SchemaTag<std::uint8_t>);
Value schema_of(SchemaTag<double>);
Value schema_of(SchemaTag<float>);
Value schema_of(SchemaTag<bool>);
Value schema_of(SchemaTag<std::string>);
Value schema_of(SchemaTag<std::vector<std::uint64_t>>);
Value schema_of(SchemaTag<WireGenerator>);
Value schema_of(SchemaTag<WireClipParam>);
Value schema_of(SchemaTag<WireEasing>);
Value schema_of(SchemaTag<WireScale>);

template <typename T, std::size_t N>
Value schema_of(SchemaTag<std::array<T, N>>);
template <WireEnum E>
Value schema_of(SchemaTag<E>);
template <ArgumentRecord R>
Value schema_of(SchemaTag<R>);

template <typename T, std::size_t N>
Value schema_of(SchemaTag<std::array<T, N>>) {
  Value s = typed("array");
  auto& o = s.as_object();
  o.insert_or_assign("items", schema_of(SchemaTag<T>{}));
  o.insert_or_assign("minItems", N);
  o.insert_or_assign("maxItems", N);
  return s;
}

template <typename E>
concept DescribedVariants = requires { EnumTraits<E>::variant_descriptions; };

template <WireEnum E>
Value schema_of(SchemaTag<E>) {
  using Traits = EnumTraits<E>;
  Value s{core::json::Object{}};
  if constexpr (DescribedVariants<E>) {
    // Variants without a description share one "enum" entry, placed first.
    core::json::Array one_of;
    std::vector<std::string_view> plain;
    for (std::size_t i = 0; i < Traits::names.size(); ++i) {
      if (Traits::variant_descriptions[i].empty()) plain.push_back(Traits::names[i]);
    }
    if (!plain.empty()) {
      Value entry = typed("string");
      entry.as_object().insert_or_assign("enum", string_list(plain));
      one_of.push_back(std::move(entry));
    }
    for (std::size_t i = 0; i < Traits::names.size(); ++i) {
      if (Traits::variant_descriptions[i].empty()) continue;
      Value entry = unit_variant_schema(Traits::names[i]);
      set_description(entry, Traits::variant_descriptions[i]);
      one_of.push_back(std::move(entry));
    }
    s.as_object().insert_or_assign("oneOf", std::move(one_of));
  } else {
    s = typed("string");
    s.as_object().insert_or_assign("enum", string_list(Traits::names));
  }
  set_description(s, Traits::description);
  return s;
}

template <typename M>
struct FieldType {
  using type = M;
};
template <typename M>
struct FieldType<std::optional<M>> {
  using type = M;
};

template <ArgumentRecord R>
Value schema_of(SchemaTag<R>) {
  using Traits = RecordTraits<R>;
  Value s = typed("object");
  if constexpr (Traits::refuses_unknown) s.as_object().insert_or_assign("additionalProperties", false);
  for_each_field<R>([&](const auto& def) {
    using M = typename std::remove_cvref_t<decltype(def)>::Member;
    Value property = schema_of(SchemaTag<typename FieldType<M>::type>{});
    if (def.presence != Presence::Required) property = make_nullable(std::move(property));
    set_description(property, def.description);
    if (def.max_items != 0) {
      property.as_object().insert_or_assign("minItems", def.min_items);
      property.as_object().insert_or_assign("maxItems", def.max_items);
    }
    add_property(s, def.key, def.presence == Presence::Optional, std::move(property));
  });
  set_description(s, Traits::description);
  return s;
}

// The parameters value of one tool: the record's schema with "title" and
// "$schema" at its root.
template <ArgumentRecord R>
Value argument_schema() {
  Value s = schema_of(SchemaTag<R>{});
  s.as_object().insert_or_assign("title", RecordTraits<R>::name);
  s.as_object().insert_or_assign("$schema", kMetaSchema);
  return s;
}

}  // namespace velmora::ai::wire
