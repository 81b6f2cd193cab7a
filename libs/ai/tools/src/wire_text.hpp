#pragma once
// The texts of reading errors, shared by every reader of the edit tools'
// arguments. They are what the model reads back, so their wording is fixed.

#include <span>
#include <string>
#include <string_view>

#include "velmora/core/json_value.hpp"

namespace velmora::ai::wire {

// A string in double quotes, with backslash escapes for quotes, backslashes,
// control characters, non-printable characters and combining marks.
void append_quoted_text(std::string& out, std::string_view s);
// A float in its shortest form: plain decimal with ".0" on whole numbers for
// magnitudes from 1e-5 to below 1e16, exponent form ("1e+16") otherwise.
void append_float_text(std::string& out, double d);
// "null", "boolean `true`", "integer `-1`", "floating point `7.0`",
// "string \"x\"", "sequence" or "map".
std::string describe_value(const core::json::Value& v);
// "`a`", "`a` or `b`", or "one of `a`, `b`, `c`".
std::string name_list(std::span<const std::string_view> names);

std::string type_error(const core::json::Value& v, std::string_view expected);
std::string value_error(const core::json::Value& v, std::string_view expected);
std::string length_error(std::size_t count, std::string_view expected);
std::string missing_error(std::string_view key);
std::string unknown_field_error(std::string_view key, std::span<const std::string_view> keys);
std::string unknown_variant_error(std::string_view name, std::span<const std::string_view> names);

}  // namespace velmora::ai::wire
