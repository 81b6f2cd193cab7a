#include "wire_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace velmora::ai::wire {

namespace {

bool escaped_as_code_point(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK: return true;
    default: return false;
  }
}

void append_code_point_escape(std::string& out, std::uint32_t c) {
  char buf[16];
  const auto end = std::to_chars(buf, buf + sizeof buf, c, 16).ptr;
  out += "\\u{";
  out.append(buf, end);
  out += '}';
}

}  // namespace

void append_quoted_text(std::string& out, std::string_view s) {
  out += '"';
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto length = static_cast<std::int32_t>(s.size());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      // Parsed JSON is valid UTF-8; a stray byte is shown rather than dropped.
      append_code_point_escape(out, bytes[start]);
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    if (escaped_as_code_point(c)) {
      append_code_point_escape(out, static_cast<std::uint32_t>(c));
    } else {
      out.append(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  out += '"';
}

void append_float_text(std::string& out, double d) {
  char buf[64];
  const double magnitude = std::fabs(d);
  if (d == 0.0) {
    out += std::signbit(d) ? "-0.0" : "0.0";
    return;
  }
  if (!std::isfinite(d)) {
    out += std::isnan(d) ? "NaN" : (d < 0 ? "-inf" : "inf");
    return;
  }
  if (magnitude >= 1e-5 && magnitude < 1e16) {
    const auto end = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed).ptr;
    const std::string_view text(buf, static_cast<std::size_t>(end - buf));
    out += text;
    if (text.find('.') == std::string_view::npos) out += ".0";
    return;
  }
  const auto end = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific).ptr;
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  const auto e = text.find('e');
  out += text.substr(0, e + 1);
  std::string_view exponent = text.substr(e + 1);
  out += exponent.front();  // to_chars always writes the sign
  exponent.remove_prefix(1);
  while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
  out += exponent;
}

std::string describe_value(const core::json::Value& v) {
  using core::json::Kind;
  std::string out;
  switch (v.kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case Kind::Integer:
      out = "integer `";
      if (v.is_negative_integer()) out += '-';
      out += std::to_string(v.magnitude());
      out += '`';
      return out;
    case Kind::Float:
      out = "floating point `";
      append_float_text(out, *v.as_f64());
      out += '`';
      return out;
    case Kind::String:
      out = "string ";
      append_quoted_text(out, v.as_string());
      return out;
    case Kind::Array: return "sequence";
    case Kind::Object: return "map";
  }
  return out;
}

std::string name_list(std::span<const std::string_view> names) {
  std::string out;
  const auto quoted = [&out](std::string_view n) {
    out += '`';
    out += n;
    out += '`';
  };
  if (names.size() == 1) {
    quoted(names[0]);
  } else if (names.size() == 2) {
    quoted(names[0]);
    out += " or ";
    quoted(names[1]);
  } else {
    out += "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i != 0) out += ", ";
      quoted(names[i]);
    }
  }
  return out;
}

std::string type_error(const core::json::Value& v, std::string_view expected) {
  std::string out = "invalid type: " + describe_value(v) + ", expected ";
  out += expected;
  return out;
}

std::string value_error(const core::json::Value& v, std::string_view expected) {
  std::string out = "invalid value: " + describe_value(v) + ", expected ";
  out += expected;
  return out;
}

std::string length_error(std::size_t count, std::string_view expected) {
  std::string out = "invalid length " + std::to_string(count) + ", expected ";
  out += expected;
  return out;
}

std::string missing_error(std::string_view key) {
  std::string out = "missing field `";
  out += key;
  out += '`';
  return out;
}

std::string unknown_field_error(std::string_view key, std::span<const std::string_view> keys) {
  std::string out = "unknown field `";
  out += key;
  out += "`, expected ";
  out += name_list(keys);
  return out;
}

std::string unknown_variant_error(std::string_view name, std::span<const std::string_view> names) {
  std::string out = "unknown variant `";
  out += name;
  out += "`, expected ";
  out += name_list(names);
  return out;
}

}  // namespace velmora::ai::wire
