#include "velmora/models/bundle_manifest.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace velmora::models::template_bundle {
namespace {

namespace json = core::json;

// The outermost container is level 1, as in the tree parser.
constexpr std::uint32_t kMaxDepth = 128;
constexpr std::string_view kRecord = "struct BundleManifest";
constexpr std::string_view kTooFew = "struct BundleManifest with 3 elements";
constexpr std::array<std::string_view, 3> kFields = {"format_version", "name", "min_schema_version"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// For a number that from_chars found out of range: true when it is too large
// (its first significant digit sits at a positive decimal exponent), false
// when it is too small and reads as zero.
bool number_overflows(std::string_view t) {
  std::size_t i = 0;
  const std::size_t n = t.size();
  if (i < n && t[i] == '-') ++i;
  std::int64_t exp10 = 0;
  bool seen_nonzero = false;
  std::int64_t int_digits = 0;
  for (; i < n && is_digit(t[i]); ++i) {
    if (seen_nonzero || t[i] != '0') {
      seen_nonzero = true;
      ++int_digits;
    }
  }
  if (seen_nonzero) exp10 = int_digits - 1;
  if (i < n && t[i] == '.') {
    ++i;
    std::int64_t zeros = 0;
    for (; i < n && is_digit(t[i]); ++i) {
      if (seen_nonzero) continue;
      if (t[i] == '0') {
        ++zeros;
      } else {
        seen_nonzero = true;
        exp10 = -(zeros + 1);
      }
    }
  }
  std::int64_t e = 0;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    const bool negative = i < n && t[i] == '-';
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    for (; i < n && is_digit(t[i]); ++i) {
      if (e < 1'000'000'000) e = e * 10 + (t[i] - '0');
    }
    if (negative) e = -e;
  }
  return exp10 + e > 0;
}

// Reads the manifest in one pass over the text. Syntax faults carry the same
// messages and positions as the tree parser, so a manifest reads the same
// whichever way a tool looks at it.
class ManifestReader {
 public:
  explicit ManifestReader(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  json::Result<BundleManifest> run() {
    BundleManifest manifest;
    skip_ws();
    bool ok = false;
    if (p_ == end_) {
      ok = fail_eof("EOF while parsing a value");
    } else if (*p_ == '{') {
      ok = read_object(manifest);
    } else if (*p_ == '[') {
      ok = read_array(manifest);
    } else {
      const char* at = p_;
      json::Value found;
      ok = parse_scalar(&found) && fail_with(json::invalid_type(found, kRecord), at);
    }
    if (ok) {
      skip_ws();
      if (p_ != end_) ok = fail("trailing characters", p_);
    }
    if (!ok) return std::unexpected(std::move(*error_));
    return manifest;
  }

 private:
  // ---- failures ----
  void position_of(const char* at, bool eof, std::uint32_t& line, std::uint32_t& column) const {
    line = 1;
    const char* line_start = begin_;
    for (const char* q = begin_; q < at; ++q) {
      if (*q == '\n') {
        ++line;
        line_start = q + 1;
      }
    }
    // Columns count bytes from 1: the offending byte for a fault, the last
    // byte read for an early end.
    column = static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(at - line_start, 0xFFFFFFFE));
    if (!eof) ++column;
  }
  bool fail_at(json::Error error, const char* at, bool eof) {
    if (error_) return false;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    position_of(at, eof, line, column);
    error.at_offset(static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(at - begin_, 0xFFFFFFFE)));
    error.at_position(line, column);
    error_ = std::move(error);
    return false;
  }
  bool fail(std::string_view message, const char* at) { return fail_at(json::Error(std::string(message)), at, false); }
  bool fail_eof(std::string_view message) { return fail_at(json::Error(std::string(message)), end_, true); }
  bool fail_with(json::Error error, const char* at) { return fail_at(std::move(error), at, false); }

  void skip_ws() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool enter(const char* bracket) {
    if (++depth_ > kMaxDepth) return fail("recursion limit exceeded", bracket);
    return true;
  }

  // ---- the record ----
  bool read_object(BundleManifest& manifest) {
    if (!enter(p_)) return false;
    ++p_;
    skip_ws();
    if (p_ == end_) return fail_eof("EOF while parsing an object");
    std::array<bool, kFields.size()> seen{};
    if (*p_ != '}') {
      std::string key;
      for (;;) {
        const char* key_at = p_;
        if (!read_member_key(key)) return false;
        std::size_t field = 0;
        while (field < kFields.size() && kFields[field] != key) ++field;
        if (field < kFields.size()) {
          // Refused even where a tree reader would keep the last value: the
          // first one may be what an older checker looked at.
          if (seen[field]) return fail_with(json::duplicate_field(kFields[field]), key_at);
          seen[field] = true;
          if (!read_field(field, manifest)) return false;
        } else if (!skip_value()) {
          return false;
        }
        skip_ws();
        if (p_ == end_) return fail_eof("EOF while parsing an object");
        if (*p_ == ',') {
          ++p_;
          skip_ws();
          if (p_ == end_) return fail_eof("EOF while parsing an object");
          if (*p_ == '}') return fail("trailing comma", p_);
          continue;
        }
        if (*p_ == '}') break;
        return fail("expected `,` or `}`", p_);
      }
    }
    const char* close = p_;
    ++p_;
    --depth_;
    for (std::size_t field = 0; field < kFields.size(); ++field) {
      if (!seen[field]) return fail_with(json::missing_field(kFields[field]), close);
    }
    return true;
  }

  bool read_array(BundleManifest& manifest) {
    const char* open = p_;
    if (!enter(p_)) return false;
    ++p_;
    skip_ws();
    if (p_ == end_) return fail_eof("EOF while parsing a list");
    std::size_t count = 0;
    if (*p_ != ']') {
      for (;;) {
        if (count < kFields.size()) {
          if (!read_field(count, manifest)) return false;
        } else if (!skip_value()) {
          return false;
        }
        ++count;
        skip_ws();
        if (p_ == end_) return fail_eof("EOF while parsing a list");
        if (*p_ == ',') {
          ++p_;
          skip_ws();
          if (p_ == end_) return fail_eof("EOF while parsing a value");
          if (*p_ == ']') return fail("trailing comma", p_);
          continue;
        }
        if (*p_ == ']') break;
        return fail("expected `,` or `]`", p_);
      }
    }
    ++p_;
    --depth_;
    if (count < kFields.size()) return fail_with(json::invalid_length(count, kTooFew), open);
    if (count > kFields.size()) return fail_with(json::invalid_length(count, "fewer elements in array"), open);
    return true;
  }

  // `p_` on the first byte of the member's value.
  bool read_field(std::size_t field, BundleManifest& manifest) {
    const char* at = p_;
    const bool is_name = field == 1;
    if (*p_ == '{' || *p_ == '[') {
      return fail_with(json::invalid_type_described(*p_ == '{' ? "map" : "sequence", is_name ? "a string" : "u32"),
                       at);
    }
    json::Value value;
    if (!parse_scalar(&value)) return false;
    if (is_name) {
      auto name = json::read_string(value);
      if (!name) return fail_with(std::move(name.error()), at);
      manifest.name = std::move(*name);
      return true;
    }
    auto number = json::read_u32(value);
    if (!number) return fail_with(std::move(number.error()), at);
    (field == 0 ? manifest.format_version : manifest.min_schema_version) = *number;
    return true;
  }

  // `p_` on where a member's key should start; leaves `p_` on its value.
  bool read_member_key(std::string& key) {
    if (*p_ != '"') return fail("key must be a string", p_);
    ++p_;
    key.clear();
    if (!parse_string(key)) return false;
    skip_ws();
    if (p_ == end_) return fail_eof("EOF while parsing an object");
    if (*p_ != ':') return fail("expected `:`", p_);
    ++p_;
    skip_ws();
    if (p_ == end_) return fail_eof("EOF while parsing a value");
    return true;
  }

  // ---- skipping ----
  // Checks one value of any kind and steps over it without keeping it. Loops
  // instead of recursing, so nesting costs no stack.
  bool skip_value() {
    std::vector<char> open;  // '{' or '[' per container entered here
    for (;;) {
      const char c = *p_;
      if (c == '{') {
        if (!enter(p_)) return false;
        ++p_;
        skip_ws();
        if (p_ == end_) return fail_eof("EOF while parsing an object");
        if (*p_ == '}') {
          ++p_;
          --depth_;
        } else {
          open.push_back('{');
          if (!read_member_key(scratch_)) return false;
          continue;
        }
      } else if (c == '[') {
        if (!enter(p_)) return false;
        ++p_;
        skip_ws();
        if (p_ == end_) return fail_eof("EOF while parsing a list");
        if (*p_ == ']') {
          ++p_;
          --depth_;
        } else {
          open.push_back('[');
          continue;
        }
      } else if (!parse_scalar(nullptr)) {
        return false;
      }
      // A value ended: close every container that ends with it.
      for (;;) {
        if (open.empty()) return true;
        skip_ws();
        if (open.back() == '{') {
          if (p_ == end_) return fail_eof("EOF while parsing an object");
          if (*p_ == ',') {
            ++p_;
            skip_ws();
            if (p_ == end_) return fail_eof("EOF while parsing an object");
            if (*p_ == '}') return fail("trailing comma", p_);
            if (!read_member_key(scratch_)) return false;
            break;
          }
          if (*p_ != '}') return fail("expected `,` or `}`", p_);
        } else {
          if (p_ == end_) return fail_eof("EOF while parsing a list");
          if (*p_ == ',') {
            ++p_;
            skip_ws();
            if (p_ == end_) return fail_eof("EOF while parsing a value");
            if (*p_ == ']') return fail("trailing comma", p_);
            break;
          }
          if (*p_ != ']') return fail("expected `,` or `]`", p_);
        }
        ++p_;
        --depth_;
        open.pop_back();
      }
    }
  }

  // ---- scalars ----
  // A string, number, true, false or null at `p_`; stored in `out` when given.
  bool parse_scalar(json::Value* out) {
    switch (*p_) {
      case '"': {
        ++p_;
        std::string& text = out != nullptr ? owned_ : scratch_;
        text.clear();
        if (!parse_string(text)) return false;
        if (out != nullptr) *out = json::Value(std::move(owned_));
        return true;
      }
      case 't':
        return parse_literal("true", out, json::Value(true));
      case 'f':
        return parse_literal("false", out, json::Value(false));
      case 'n':
        return parse_literal("null", out, json::Value());
      default:
        if (*p_ == '-' || is_digit(*p_)) return parse_number(out);
        return fail("expected value", p_);
    }
  }

  bool parse_literal(std::string_view word, json::Value* out, json::Value value) {
    for (const char c : word) {
      if (p_ == end_) return fail_eof("EOF while parsing a value");
      if (*p_ != c) return fail("expected ident", p_);
      ++p_;
    }
    if (out != nullptr) *out = std::move(value);
    return true;
  }

  bool parse_number(json::Value* out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return fail_eof("EOF while parsing a value");
    std::uint64_t magnitude = 0;
    bool fits = true;
    if (*p_ == '0') {
      ++p_;
      if (p_ < end_ && is_digit(*p_)) return fail("invalid number", p_);
    } else if (is_digit(*p_)) {
      for (; p_ < end_ && is_digit(*p_); ++p_) {
        const auto d = static_cast<std::uint64_t>(*p_ - '0');
        if (fits && magnitude <= (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
          magnitude = magnitude * 10 + d;
        } else {
          fits = false;
        }
      }
    } else {
      return fail("invalid number", p_);
    }
    bool is_float = false;
    if (p_ < end_ && *p_ == '.') {
      is_float = true;
      ++p_;
      if (p_ == end_) return fail_eof("EOF while parsing a value");
      if (!is_digit(*p_)) return fail("invalid number", p_);
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      is_float = true;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_) return fail_eof("EOF while parsing a value");
      if (!is_digit(*p_)) return fail("invalid number", p_);
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
    if (!is_float && fits && (!negative || magnitude <= kMinMagnitude)) {
      if (out != nullptr) *out = json::Value::integer(negative && magnitude != 0, magnitude);
      return true;
    }
    // Floats, and integers beyond the u64 and i64 ranges, held as a float.
    double d = 0;
    auto [ptr, ec] = std::from_chars(start, p_, d);
    if (ec == std::errc::result_out_of_range) {
      if (number_overflows(std::string_view(start, static_cast<std::size_t>(p_ - start)))) {
        return fail("number out of range", start);
      }
      d = negative ? -0.0 : 0.0;
    } else if (ec != std::errc{} || ptr != p_) {
      return fail("invalid number", start);
    }
    if (out != nullptr) *out = json::Value(d);
    return true;
  }

  // `p_` just past the opening quote; appends the decoded text to `out`.
  bool parse_string(std::string& out) {
    for (;;) {
      if (p_ == end_) return fail_eof("EOF while parsing a string");
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c >= 0x80) {
        const std::size_t len = json::detail::utf8_multibyte_length(reinterpret_cast<const unsigned char*>(p_),
                                                                    reinterpret_cast<const unsigned char*>(end_));
        if (len == 0) return fail("invalid UTF-8 in string", p_);
        out.append(p_, len);
        p_ += len;
        continue;
      }
      if (c < 0x20) return fail("control character (\\u0000-\\u001F) found while parsing a string", p_);
      if (c != '\\') {
        out += static_cast<char>(c);
        ++p_;
        continue;
      }
      ++p_;
      if (p_ == end_) return fail_eof("EOF while parsing a string");
      char decoded = 0;
      switch (*p_) {
        case '"': decoded = '"'; break;
        case '\\': decoded = '\\'; break;
        case '/': decoded = '/'; break;
        case 'b': decoded = '\b'; break;
        case 'f': decoded = '\f'; break;
        case 'n': decoded = '\n'; break;
        case 'r': decoded = '\r'; break;
        case 't': decoded = '\t'; break;
        case 'u':
          if (!parse_unicode_escape(out)) return false;
          continue;
        default:
          return fail("invalid escape", p_);
      }
      out += decoded;
      ++p_;
    }
  }

  // `p_` on the 'u' of "\u"; leaves `p_` past the four hex digits.
  bool read_hex4(std::uint32_t& cp) {
    ++p_;
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      if (p_ == end_) return fail_eof("EOF while parsing a string");
      const int h = hex_value(*p_);
      if (h < 0) return fail("invalid escape", p_);
      cp = cp * 16 + static_cast<std::uint32_t>(h);
      ++p_;
    }
    return true;
  }

  bool parse_unicode_escape(std::string& out) {
    const char* escape_start = p_ - 1;
    std::uint32_t cp = 0;
    if (!read_hex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone trailing surrogate in hex escape", escape_start);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
        if (end_ - p_ < 2 && (p_ == end_ || p_[0] == '\\')) return fail_eof("EOF while parsing a string");
        return fail("lone leading surrogate in hex escape", escape_start);
      }
      ++p_;
      std::uint32_t low = 0;
      if (!read_hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape", escape_start);
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, cp);
    return true;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  std::uint32_t depth_ = 0;
  std::string scratch_;  // keys and strings that are skipped
  std::string owned_;    // a string value that is kept
  std::optional<json::Error> error_;
};

}  // namespace

json::Result<BundleManifest> parse_manifest(std::string_view text) { return ManifestReader(text).run(); }

json::Result<std::string> write_manifest(const BundleManifest& manifest, json::Layout layout) {
  std::string out;
  json::Writer writer(out, layout);
  writer.begin_object();
  writer.key("format_version");
  writer.uint_value(manifest.format_version);
  writer.key("name");
  writer.string_value(manifest.name);
  writer.key("min_schema_version");
  writer.uint_value(manifest.min_schema_version);
  writer.end_object();
  if (auto status = writer.status(); !status) return std::unexpected(std::move(status.error()));
  return out;
}

}  // namespace velmora::models::template_bundle
