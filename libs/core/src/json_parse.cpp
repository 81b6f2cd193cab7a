#include "velmora/core/json_parse.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>

#include "velmora/core/json_write.hpp"

namespace velmora::core::json {
namespace {

constexpr std::uint32_t kMaxOffset = 0xFFFFFFFEU;
// Keeps the recursion of the parser well inside a worker thread's stack.
constexpr std::uint32_t kDepthCap = 1024;

// Bytes that end the fast scan of a string: quote, backslash, control
// characters and every byte of a multi-byte sequence.
constexpr std::array<bool, 256> kStringSpecial = [] {
  std::array<bool, 256> t{};
  for (std::size_t c = 0; c < 0x20; ++c) t[c] = true;
  for (std::size_t c = 0x80; c < 0x100; ++c) t[c] = true;
  t['"'] = true;
  t['\\'] = true;
  return t;
}();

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

bool key_less(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  return c != 0 ? c < 0 : a.size() < b.size();
}

}  // namespace

class Parser {
 public:
  Parser(std::string_view text, ParseOptions options)
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        max_depth_(std::min<std::uint32_t>(options.max_depth, kDepthCap)) {}

  Result<Value> run() {
    Value root;
    skip_ws();
    if (p_ == end_) {
      fail_eof("EOF while parsing a value");
    } else if (parse_value(root)) {
      skip_ws();
      if (p_ != end_) fail("trailing characters", p_);
    }
    if (failed_) return std::unexpected(make_error());
    return root;
  }

 private:
  // ---- failures ----
  bool fail(const char* message, const char* at) {
    if (!failed_) {
      failed_ = true;
      message_ = message;
      at_ = at;
      eof_ = false;
    }
    return false;
  }
  bool fail_eof(const char* message) {
    fail(message, end_);
    eof_ = true;
    return false;
  }
  Error make_error() const {
    // Column counts bytes from 1 at the start of the line: the offending byte
    // for a fault, the last byte read for an early end.
    std::uint32_t line = 1;
    const char* line_start = begin_;
    for (const char* q = begin_; q < at_; ++q) {
      if (*q == '\n') {
        ++line;
        line_start = q + 1;
      }
    }
    auto column = static_cast<std::uint32_t>(at_ - line_start);
    if (!eof_) ++column;
    Error e(message_);
    e.at_offset(offset_of(at_));
    e.at_position(line, column);
    return e;
  }
  std::uint32_t offset_of(const char* q) const {
    return static_cast<std::uint32_t>(std::min<std::size_t>(static_cast<std::size_t>(q - begin_), kMaxOffset));
  }

  void skip_ws() {
    const char* p = p_;
    const char* const end = end_;
    while (p < end) {
      const char c = *p;
      if (c == ' ') {
        // Indentation of pretty documents comes in runs of spaces: skip
        // eight at a time.
        if (end - p >= 8) {
          std::uint64_t w;
          std::memcpy(&w, p, 8);
          if (w == 0x2020202020202020ULL) {
            p += 8;
            continue;
          }
        }
        ++p;
      } else if (c == '\n' || c == '\r' || c == '\t') {
        ++p;
      } else {
        break;
      }
    }
    p_ = p;
  }

  // ---- values ----
  bool parse_value(Value& out) {
    out.offset_ = offset_of(p_);
    switch (*p_) {
      case '{':
        return parse_object(out);
      case '[':
        return parse_array(out);
      case '"':
        ++p_;
        new (&out.string_) std::string();
        out.kind_ = Kind::String;
        return parse_string(out.string_);
      case 't':
        return parse_literal(out, "true", Kind::Bool, true);
      case 'f':
        return parse_literal(out, "false", Kind::Bool, false);
      case 'n':
        return parse_literal(out, "null", Kind::Null, false);
      default:
        if (*p_ == '-' || is_digit(*p_)) return parse_number(out);
        return fail("expected value", p_);
    }
  }

  bool parse_literal(Value& out, std::string_view word, Kind kind, bool b) {
    for (char c : word) {
      if (p_ == end_) return fail_eof("EOF while parsing a value");
      if (*p_ != c) return fail("expected ident", p_);
      ++p_;
    }
    out.kind_ = kind;
    if (kind == Kind::Bool) out.bool_ = b;
    return true;
  }

  bool parse_number(Value& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return fail_eof("EOF while parsing a value");
    std::uint64_t mag = 0;
    bool fits = true;
    if (*p_ == '0') {
      ++p_;
      if (p_ < end_ && is_digit(*p_)) return fail("invalid number", p_);
    } else if (is_digit(*p_)) {
      for (; p_ < end_ && is_digit(*p_); ++p_) {
        const auto d = static_cast<std::uint64_t>(*p_ - '0');
        if (fits && mag <= (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
          mag = mag * 10 + d;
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
    if (!is_float && fits && (!negative || mag <= kMinMagnitude)) {
      out.kind_ = Kind::Integer;
      out.negative_ = negative && mag != 0;  // "-0" is the integer 0
      out.uint_ = mag;
      return true;
    }
    // Floats, and integers beyond both the u64 and the i64 range, which can
    // only be held as a float.
    double d = 0;
    auto [ptr, ec] = std::from_chars(start, p_, d);
    if (ec == std::errc::result_out_of_range) {
      if (overflows(start, p_)) return fail("number out of range", start);
      d = negative ? -0.0 : 0.0;
    } else if (ec != std::errc{} || ptr != p_) {
      return fail("invalid number", start);
    }
    out.kind_ = Kind::Float;
    out.float_ = d;
    return true;
  }

  // For a number that from_chars found out of range: true when it is too
  // large (the decimal exponent of its first significant digit is positive),
  // false when it is too small and reads as zero.
  static bool overflows(const char* p, const char* end) {
    if (*p == '-') ++p;
    std::int64_t exp10 = 0;
    bool seen_nonzero = false;
    std::int64_t int_digits = 0;
    for (; p < end && is_digit(*p); ++p) {
      if (seen_nonzero || *p != '0') {
        seen_nonzero = true;
        ++int_digits;
      }
    }
    if (seen_nonzero) {
      exp10 = int_digits - 1;
    }
    if (p < end && *p == '.') {
      ++p;
      std::int64_t zeros = 0;
      for (; p < end && is_digit(*p); ++p) {
        if (!seen_nonzero) {
          if (*p == '0') {
            ++zeros;
          } else {
            seen_nonzero = true;
            exp10 = -(zeros + 1);
          }
        }
      }
    }
    std::int64_t e = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
      ++p;
      const bool neg = *p == '-';
      if (*p == '+' || *p == '-') ++p;
      for (; p < end; ++p) {
        if (e < 1'000'000'000) e = e * 10 + (*p - '0');
      }
      if (neg) e = -e;
    }
    return exp10 + e > 0;
  }

  // `p_` is just past the opening quote; appends the decoded text to `out`.
  bool parse_string(std::string& out) {
    const char* run = p_;
    for (;;) {
      while (p_ < end_ && !kStringSpecial[static_cast<unsigned char>(*p_)]) ++p_;
      if (p_ == end_) return fail_eof("EOF while parsing a string");
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out.append(run, p_);
        ++p_;
        return true;
      }
      if (c >= 0x80) {
        const std::size_t len = detail::utf8_multibyte_length(reinterpret_cast<const unsigned char*>(p_),
                                                              reinterpret_cast<const unsigned char*>(end_));
        if (len == 0) return fail("invalid UTF-8 in string", p_);
        p_ += len;
        continue;
      }
      if (c < 0x20) return fail("control character (\\u0000-\\u001F) found while parsing a string", p_);
      // Backslash.
      out.append(run, p_);
      ++p_;
      if (p_ == end_) return fail_eof("EOF while parsing a string");
      switch (*p_) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u':
          if (!parse_unicode_escape(out)) return false;
          run = p_;
          continue;
        default:
          return fail("invalid escape", p_);
      }
      ++p_;
      run = p_;
    }
  }

  // Reads the four hex digits after "\u" (`p_` on the 'u'); leaves `p_` past them.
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

  bool enter(const char* bracket) {
    if (++depth_ > max_depth_) return fail("recursion limit exceeded", bracket);
    return true;
  }

  bool parse_array(Value& out) {
    if (!enter(p_)) return false;
    ++p_;
    skip_ws();
    if (p_ == end_) return fail_eof("EOF while parsing a list");
    const std::size_t base = values_.size();
    if (*p_ != ']') {
      for (;;) {
        if (*p_ == '[' || *p_ == '{') {
          // A container reuses values_ while it is read: read it aside.
          Value v;
          if (!parse_value(v)) return false;
          values_.push_back(std::move(v));
        } else if (!parse_value(values_.emplace_back())) {
          return false;
        }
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
    new (&out.array_) Array();
    out.kind_ = Kind::Array;
    out.array_.reserve(values_.size() - base);
    for (std::size_t i = base; i < values_.size(); ++i) out.array_.push_back(std::move(values_[i]));
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(base), values_.end());
    --depth_;
    return true;
  }

  bool parse_object(Value& out) {
    if (!enter(p_)) return false;
    ++p_;
    skip_ws();
    if (p_ == end_) return fail_eof("EOF while parsing an object");
    const std::size_t base = members_.size();
    if (*p_ != '}') {
      for (;;) {
        if (*p_ != '"') return fail("key must be a string", p_);
        ++p_;
        std::string key;
        if (!parse_string(key)) return false;
        skip_ws();
        if (p_ == end_) return fail_eof("EOF while parsing an object");
        if (*p_ != ':') return fail("expected `:`", p_);
        ++p_;
        skip_ws();
        if (p_ == end_) return fail_eof("EOF while parsing a value");
        if (*p_ == '[' || *p_ == '{') {
          Value v;
          if (!parse_value(v)) return false;
          members_.emplace_back(std::move(key), std::move(v));
        } else if (!parse_value(members_.emplace_back(std::move(key), Value()).value_)) {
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
    ++p_;
    new (&out.object_) Object();
    out.kind_ = Kind::Object;
    build_object(out.object_, base);
    --depth_;
    return true;
  }

  // Moves members_[base..] into `obj` sorted by key, keeping the last of
  // each repeated key.
  void build_object(Object& obj, std::size_t base) {
    const std::size_t n = members_.size() - base;
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = static_cast<std::uint32_t>(base + i);
    auto less = [this](std::uint32_t a, std::uint32_t b) { return key_less(members_[a].key_, members_[b].key_); };
    if (n <= 24) {
      // Records are small: insertion sort is stable and fastest here.
      for (std::size_t i = 1; i < n; ++i) {
        const std::uint32_t x = order_[i];
        std::size_t j = i;
        for (; j > 0 && less(x, order_[j - 1]); --j) order_[j] = order_[j - 1];
        order_[j] = x;
      }
    } else {
      std::stable_sort(order_.begin(), order_.end(), less);
    }
    obj.members_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      Member& m = members_[order_[i]];
      if (i + 1 < n && members_[order_[i + 1]].key_ == m.key_) {
        members_[order_[i + 1]].repeated_ = true;
        continue;
      }
      obj.members_.push_back(std::move(m));
    }
    members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(base), members_.end());
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  std::uint32_t depth_ = 0;
  std::uint32_t max_depth_;
  std::vector<Value> values_;
  std::vector<Member> members_;
  std::vector<std::uint32_t> order_;

  bool failed_ = false;
  bool eof_ = false;
  const char* message_ = "";
  const char* at_ = nullptr;
};

Result<Value> parse(std::string_view text, ParseOptions options) { return Parser(text, options).run(); }

}  // namespace velmora::core::json
