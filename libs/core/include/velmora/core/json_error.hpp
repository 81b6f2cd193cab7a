#pragma once
// Errors of the JSON parser and of the record readers, and the message forms
// the record readers share ("invalid type: map, expected u32" and so on).

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "velmora/core/json_value.hpp"

namespace velmora::core::json {

class Error {
 public:
  static constexpr std::uint32_t kNoOffset = 0xFFFFFFFFU;

  explicit Error(std::string message) : message_(std::move(message)) {}

  // The bare message, without position.
  [[nodiscard]] const std::string& message() const { return message_; }
  // 1-based line and column (bytes) where the fault was found; 0 when unknown.
  [[nodiscard]] std::uint32_t line() const { return line_; }
  [[nodiscard]] std::uint32_t column() const { return column_; }
  [[nodiscard]] bool has_position() const { return line_ != 0; }
  // Byte offset in the parsed text of the value at fault, or kNoOffset.
  [[nodiscard]] std::uint32_t offset() const { return offset_; }

  // The message, followed by " at line L column C" when the position is known.
  [[nodiscard]] std::string text() const;

  // Puts `prefix` in front of the message, as in "invalid schema: " + message.
  Error& with_prefix(std::string_view prefix) &;
  Error&& with_prefix(std::string_view prefix) && { return std::move(with_prefix(prefix)); }
  // Notes the value at fault, so that locate() can give its line and column.
  Error& at(const Value& value) & { return at_offset(value.offset()); }
  Error&& at(const Value& value) && { return std::move(at_offset(value.offset())); }
  Error& at_offset(std::uint32_t offset) & {
    offset_ = offset;
    return *this;
  }
  Error&& at_offset(std::uint32_t offset) && { return std::move(at_offset(offset)); }
  Error& at_position(std::uint32_t line, std::uint32_t column) & {
    line_ = line;
    column_ = column;
    return *this;
  }
  // Turns the noted offset into a line and column of `text`, the document the
  // tree was parsed from. Does nothing when no offset was noted or the error
  // already has a position.
  Error& locate(std::string_view text) &;
  Error&& locate(std::string_view text) && { return std::move(locate(text)); }

  friend bool operator==(const Error&, const Error&) = default;

 private:
  std::string message_;
  std::uint32_t line_ = 0;
  std::uint32_t column_ = 0;
  std::uint32_t offset_ = kNoOffset;
};

template <typename T>
using Result = std::expected<T, Error>;

// How messages name a value found: "map", "sequence", "null",
// "boolean `true`", "integer `-5`", "floating point `2.5`", "string \"a\\\"b\"".
std::string describe(const Value& value);

// "invalid type: {found}, expected {expected}"
Error invalid_type(const Value& found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
Error invalid_value(const Value& found, std::string_view expected);
// Same forms for a found value given by its description.
Error invalid_type_described(std::string_view found_description, std::string_view expected);
Error invalid_value_described(std::string_view found_description, std::string_view expected);
// "invalid length {length}, expected {expected}"
Error invalid_length(std::size_t length, std::string_view expected);
// "missing field `{name}`"
Error missing_field(std::string_view name);
// "duplicate field `{name}`"
Error duplicate_field(std::string_view name);
// "unknown variant `{name}`, expected one of `a`, `b`, `c`"
// ("there are no variants" when `variants` is empty).
Error unknown_variant(std::string_view name, std::span<const std::string_view> variants);
// "unknown field `{name}`, expected `a`", "... expected `a` or `b`",
// "... expected one of `a`, `b`, `c`" ("there are no fields" when empty).
Error unknown_field(std::string_view name, std::span<const std::string_view> fields);

}  // namespace velmora::core::json

template <>
struct fmt::formatter<velmora::core::json::Error> : fmt::formatter<std::string_view> {
  auto format(const velmora::core::json::Error& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.text(), ctx);
  }
};
