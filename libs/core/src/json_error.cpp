#include "velmora/core/json_error.hpp"

#include <algorithm>

#include "velmora/core/format.hpp"
#include "velmora/core/json_write.hpp"

namespace velmora::core::json {

std::string Error::text() const {
  if (!has_position()) return message_;
  return fmt::format("{} at line {} column {}", message_, line_, column_);
}

Error& Error::with_prefix(std::string_view prefix) & {
  message_.insert(0, prefix);
  return *this;
}

Error& Error::locate(std::string_view text) & {
  if (has_position() || offset_ == kNoOffset) return *this;
  const std::size_t end = std::min<std::size_t>(offset_, text.size());
  std::uint32_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  line_ = line;
  column_ = static_cast<std::uint32_t>(end - line_start + 1);
  return *this;
}

namespace {

std::string integer_text(const Value& v) {
  if (v.is_negative_integer()) return fmt::format("-{}", v.magnitude());
  return fmt::format("{}", v.magnitude());
}

}  // namespace

std::string describe(const Value& value) {
  switch (value.kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return value.as_bool() ? "boolean `true`" : "boolean `false`";
    case Kind::Integer: return fmt::format("integer `{}`", integer_text(value));
    case Kind::Float: {
      const double d = *value.as_f64();
      auto t = f64_text(d);
      return fmt::format("floating point `{}`", t ? *t : format_f64(d));
    }
    case Kind::String: {
      std::string out = "string ";
      append_quoted(out, value.as_string());
      return out;
    }
    case Kind::Array: return "sequence";
    case Kind::Object: return "map";
  }
  return "null";
}

Error invalid_type(const Value& found, std::string_view expected) {
  return std::move(invalid_type_described(describe(found), expected).at(found));
}

Error invalid_value(const Value& found, std::string_view expected) {
  return std::move(invalid_value_described(describe(found), expected).at(found));
}

Error invalid_type_described(std::string_view found_description, std::string_view expected) {
  return Error(fmt::format("invalid type: {}, expected {}", found_description, expected));
}

Error invalid_value_described(std::string_view found_description, std::string_view expected) {
  return Error(fmt::format("invalid value: {}, expected {}", found_description, expected));
}

Error invalid_length(std::size_t length, std::string_view expected) {
  return Error(fmt::format("invalid length {}, expected {}", length, expected));
}

Error missing_field(std::string_view name) { return Error(fmt::format("missing field `{}`", name)); }

Error duplicate_field(std::string_view name) { return Error(fmt::format("duplicate field `{}`", name)); }

Error unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
  if (variants.empty()) return Error(fmt::format("unknown variant `{}`, there are no variants", name));
  std::string list;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    if (i > 0) list += ", ";
    list += '`';
    list += variants[i];
    list += '`';
  }
  return Error(fmt::format("unknown variant `{}`, expected one of {}", name, list));
}

Error unknown_field(std::string_view name, std::span<const std::string_view> fields) {
  if (fields.empty()) return Error(fmt::format("unknown field `{}`, there are no fields", name));
  if (fields.size() == 1) return Error(fmt::format("unknown field `{}`, expected `{}`", name, fields[0]));
  if (fields.size() == 2) {
    return Error(fmt::format("unknown field `{}`, expected `{}` or `{}`", name, fields[0], fields[1]));
  }
  std::string list;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) list += ", ";
    list += '`';
    list += fields[i];
    list += '`';
  }
  return Error(fmt::format("unknown field `{}`, expected one of {}", name, list));
}

}  // namespace velmora::core::json
