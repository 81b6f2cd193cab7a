#include "velmora/core/json_parse.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

#include "velmora/core/json_write.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::core::json {
namespace {

constexpr std::uint32_t kMaxOffset = 0xFFFFFFFEU;
// Keeps the recursion of the parser well inside a worker thread's stack.
constexpr std::uint32_t kDepthCap = 1024;

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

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

// Powers of ten a double holds exactly.
constexpr std::array<double, 23> kExactPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

unsigned char byte(char c) { return static_cast<unsigned char>(c); }

std::uint64_t load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The high bit of each byte of `w` that is a quote, a backslash, below 0x20
// or above 0x7F. Bytes after the first flagged one may be flagged wrongly
// (borrows run upwards), so only the lowest flag counts.
std::uint64_t string_special_bytes(std::uint64_t w) {
  const std::uint64_t quote = w ^ (kOnes * '"');
  const std::uint64_t backslash = w ^ (kOnes * '\\');
  const std::uint64_t is_quote = (quote - kOnes) & ~quote;
  const std::uint64_t is_backslash = (backslash - kOnes) & ~backslash;
  const std::uint64_t is_control = (w - kOnes * 0x20) & ~w;
  return (is_quote | is_backslash | is_control | w) & kHighs;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A growable stack of relocatable elements (values, members) that the parser
// fills while it reads a container and empties when the container is built.
template <typename T>
struct Scratch {
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    for (std::size_t i = 0; i < size; ++i) data[i].~T();
    detail::deallocate(data);
  }
  // Uninitialised room for one more element, counted in `size`.
  void* push() {
    if (size == capacity) {
      const std::size_t grown = capacity < 64 ? 64 : capacity * 2;
      data = static_cast<T*>(detail::reallocate(data, grown * sizeof(T)));
      capacity = grown;
    }
    return data + size++;
  }

  T* data = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

}  // namespace

class Parser {
 public:
  Parser(std::string_view text, ParseOptions options)
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        max_depth_(std::min<std::uint32_t>(options.max_depth, kDepthCap)),
        offsets_fit_(text.size() <= kMaxOffset) {}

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
    const auto n = static_cast<std::size_t>(q - begin_);
    if (offsets_fit_) return static_cast<std::uint32_t>(n);
    return static_cast<std::uint32_t>(std::min<std::size_t>(n, kMaxOffset));
  }

  void skip_ws() {
    const char* p = p_;
    const char* const end = end_;
    if (p < end && byte(*p) > ' ') return;
#if defined(__SSE2__)
    // A pretty document is mostly line breaks and indentation: sixteen bytes
    // at a time.
    while (end - p >= 16) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i space = _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(b, _mm_set1_epi8('\n')));
      const __m128i other =
          _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(b, _mm_set1_epi8('\t')));
      const auto not_space = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(space, other))) & 0xFFFFU;
      if (not_space != 0) {
        p_ = p + std::countr_zero(not_space);
        return;
      }
      p += 16;
    }
#endif
    while (p < end) {
      const unsigned char c = byte(*p);
      if (c > ' ') break;
      if (c == ' ') {
        // Indentation of pretty documents comes in runs of spaces: skip
        // eight at a time.
        if (kLittleEndian && end - p >= 8) {
          const std::uint64_t other = load8(p) ^ (kOnes * ' ');
          p += other == 0 ? 8 : std::countr_zero(other) / 8;
          continue;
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
  // `p_` is on the value's first byte.
  bool parse_value(Value& out) {
    out.offset_ = offset_of(p_);
    switch (*p_) {
      case '{': return parse_object(out);
      case '[': return parse_array(out);
      case '"': {
        ++p_;
        std::string_view s;
        if (!scan_string(s)) return false;
        out.set_string(s);
        return true;
      }
      case 't': return parse_literal(out, "true", Kind::Bool, true);
      case 'f': return parse_literal(out, "false", Kind::Bool, false);
      case 'n': return parse_literal(out, "null", Kind::Null, false);
      default:
        if (*p_ == '-' || is_digit(*p_)) return parse_number(out);
        return fail("expected value", p_);
    }
  }

  bool parse_literal(Value& out, std::string_view word, Kind kind, bool b) {
    if (static_cast<std::size_t>(end_ - p_) >= word.size() && std::memcmp(p_, word.data(), word.size()) == 0) {
      p_ += word.size();
    } else {
      for (char c : word) {
        if (p_ == end_) return fail_eof("EOF while parsing a value");
        if (*p_ != c) return fail("expected ident", p_);
        ++p_;
      }
    }
    out.kind_ = kind;
    if (kind == Kind::Bool) out.u_.boolean = b;
    return true;
  }

  bool parse_number(Value& out) {
    const char* const start = p_;
    const char* p = p_;
    const bool negative = *p == '-';
    if (negative) ++p;
    if (p == end_) return fail_eof("EOF while parsing a value");
    std::uint64_t mag = 0;
    bool fits = true;
    const char* const int_start = p;
    if (*p == '0') {
      ++p;
      if (p < end_ && is_digit(*p)) return fail("invalid number", p);
    } else if (is_digit(*p)) {
      // Nineteen digits always fit a u64; past them every digit is checked.
      const char* const unchecked_end = p + std::min<std::ptrdiff_t>(19, end_ - p);
      for (; p < unchecked_end && is_digit(*p); ++p) mag = mag * 10 + static_cast<std::uint64_t>(*p - '0');
      for (; p < end_ && is_digit(*p); ++p) {
        const auto d = static_cast<std::uint64_t>(*p - '0');
        if (fits && mag <= (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
          mag = mag * 10 + d;
        } else {
          fits = false;
        }
      }
    } else {
      return fail("invalid number", p);
    }
    const auto int_digits = static_cast<std::size_t>(p - int_start);
    bool is_float = false;
    const char* frac_start = p;
    const char* frac_end = p;
    if (p < end_ && *p == '.') {
      is_float = true;
      ++p;
      if (p == end_) return fail_eof("EOF while parsing a value");
      if (!is_digit(*p)) return fail("invalid number", p);
      frac_start = p;
      while (p < end_ && is_digit(*p)) ++p;
      frac_end = p;
    }
    std::int64_t exp = 0;
    if (p < end_ && (*p == 'e' || *p == 'E')) {
      is_float = true;
      ++p;
      bool exp_negative = false;
      if (p < end_ && (*p == '+' || *p == '-')) {
        exp_negative = *p == '-';
        ++p;
      }
      if (p == end_) return fail_eof("EOF while parsing a value");
      if (!is_digit(*p)) return fail("invalid number", p);
      for (; p < end_ && is_digit(*p); ++p) {
        if (exp < 1'000'000) exp = exp * 10 + (*p - '0');
      }
      if (exp_negative) exp = -exp;
    }
    p_ = p;
    constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
    if (!is_float) {
      if (fits && (!negative || mag <= kMinMagnitude)) {
        out.kind_ = Kind::Integer;
        out.flags_ = negative && mag != 0 ? Value::kNegative : 0;  // "-0" is the integer 0
        out.u_.uint = mag;
        return true;
      }
      // Integers beyond both the u64 and the i64 range can only be held as
      // a float.
      return parse_float_slow(out, start);
    }
    // Few digits and a small exponent: the digits and the power of ten are
    // exact doubles, so one multiplication or division rounds correctly.
    const auto frac_digits = static_cast<std::size_t>(frac_end - frac_start);
    if (int_digits + frac_digits <= 19) {
      std::uint64_t m = mag;
      for (const char* q = frac_start; q < frac_end; ++q) m = m * 10 + static_cast<std::uint64_t>(*q - '0');
      const std::int64_t e10 = exp - static_cast<std::int64_t>(frac_digits);
      if (m <= (std::uint64_t{1} << 53) && e10 >= -22 && e10 <= 22) {
        double d = static_cast<double>(m);
        d = e10 < 0 ? d / kExactPow10[static_cast<std::size_t>(-e10)] : d * kExactPow10[static_cast<std::size_t>(e10)];
        out.kind_ = Kind::Float;
        out.u_.real = negative ? -d : d;
        return true;
      }
    }
    return parse_float_slow(out, start);
  }

  // The number from `start` to `p_` read by from_chars.
  bool parse_float_slow(Value& out, const char* start) {
    double d = 0;
    auto [ptr, ec] = std::from_chars(start, p_, d);
    if (ec == std::errc::result_out_of_range) {
      if (overflows(start, p_)) return fail("number out of range", start);
      d = *start == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc{} || ptr != p_) {
      return fail("invalid number", start);
    }
    out.kind_ = Kind::Float;
    out.u_.real = d;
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

  // ---- strings ----
  // The first byte at or after `p` that ends a plain run of a string, or end_.
  const char* skip_plain(const char* p) const {
#if defined(__SSE2__)
    while (end_ - p >= 16) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // Signed bytes below 0x20 are the control characters and every byte
      // from 0x80 up.
      const __m128i special =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('"')), _mm_cmpeq_epi8(b, _mm_set1_epi8('\\'))),
                       _mm_cmplt_epi8(b, _mm_set1_epi8(0x20)));
      if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(special)); mask != 0) {
        return p + std::countr_zero(mask);
      }
      p += 16;
    }
#endif
    if constexpr (kLittleEndian) {
      while (end_ - p >= 8) {
        const std::uint64_t special = string_special_bytes(load8(p));
        if (special != 0) return p + std::countr_zero(special) / 8;
        p += 8;
      }
    }
    while (p < end_ && !kStringSpecial[byte(*p)]) ++p;
    return p;
  }

  // `p_` is just past the opening quote. Sets `out` to the string's text: a
  // view of the input when it has no escape, else of the decoding buffer
  // (valid until the next string). Leaves `p_` past the closing quote.
  bool scan_string(std::string_view& out) {
    const char* const start = p_;
    const char* p = p_;
    switch (scan_plain(p)) {
      case Stop::Failed: return false;
      case Stop::Quote:
        out = std::string_view(start, static_cast<std::size_t>(p - start));
        p_ = p + 1;
        return true;
      case Stop::Backslash: break;
    }
    // A backslash: the rest is decoded into the buffer.
    decoded_.assign(start, p);
    p_ = p;
    if (!decode_escaped()) return false;
    out = decoded_;
    return true;
  }

  enum class Stop { Quote, Backslash, Failed };

  // Moves `p` over plain characters and whole UTF-8 sequences to the next
  // quote or backslash; a bad byte or the end of the text fails.
  Stop scan_plain(const char*& p) {
    for (;;) {
      p = skip_plain(p);
      if (p == end_) {
        fail_eof("EOF while parsing a string");
        return Stop::Failed;
      }
      const unsigned char c = byte(*p);
      if (c == '"') return Stop::Quote;
      if (c >= 0x80) {
        const std::size_t len = detail::utf8_multibyte_length(reinterpret_cast<const unsigned char*>(p),
                                                              reinterpret_cast<const unsigned char*>(end_));
        if (len == 0) {
          fail("invalid UTF-8 in string", p);
          return Stop::Failed;
        }
        p += len;
        continue;
      }
      if (c < 0x20) {
        fail("control character (\\u0000-\\u001F) found while parsing a string", p);
        return Stop::Failed;
      }
      return Stop::Backslash;
    }
  }

  // `p_` is on a backslash; appends the decoded rest of the string to
  // decoded_ and leaves `p_` past the closing quote.
  bool decode_escaped() {
    const char* run = p_;
    for (;;) {
      const Stop stop = scan_plain(p_);
      if (stop == Stop::Failed) return false;
      decoded_.append(run, p_);
      ++p_;
      if (stop == Stop::Quote) return true;
      // Backslash.
      if (p_ == end_) return fail_eof("EOF while parsing a string");
      switch (*p_) {
        case '"': decoded_ += '"'; break;
        case '\\': decoded_ += '\\'; break;
        case '/': decoded_ += '/'; break;
        case 'b': decoded_ += '\b'; break;
        case 'f': decoded_ += '\f'; break;
        case 'n': decoded_ += '\n'; break;
        case 'r': decoded_ += '\r'; break;
        case 't': decoded_ += '\t'; break;
        case 'u':
          if (!parse_unicode_escape()) return false;
          run = p_;
          continue;
        default: return fail("invalid escape", p_);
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

  bool parse_unicode_escape() {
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
    append_utf8(decoded_, cp);
    return true;
  }

  // ---- containers ----
  bool enter(const char* bracket) {
    if (++depth_ > max_depth_) return fail("recursion limit exceeded", bracket);
    return true;
  }

  bool parse_array(Value& out) {
    if (!enter(p_)) return false;
    ++p_;
    skip_ws();
    if (p_ == end_) return fail_eof("EOF while parsing a list");
    const std::size_t base = values_.size;
    if (*p_ != ']') {
      for (;;) {
        if (*p_ == '[' || *p_ == '{') {
          // A container reuses values_ while it is read: read it aside.
          Value v;
          if (!parse_value(v)) return false;
          new (values_.push()) Value(std::move(v));
        } else if (!parse_value(*new (values_.push()) Value())) {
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
    new (&out.u_.array) Array();
    out.kind_ = Kind::Array;
    if (const std::size_t n = values_.size - base; n != 0) {
      Array& a = out.u_.array;
      const Value* const vs = values_.data + base;
      bool plain = true;
      for (std::size_t i = 0; i < n; ++i) plain = plain && !vs[i].owns_heap();
      a.h_ = arena_.allocate(n, sizeof(Value));
      out.flags_ = container_flags(plain, a.h_);
      detail::relocate(a.data(), vs, n);
      a.h_->size = static_cast<std::uint32_t>(n);
      values_.size = base;
    }
    --depth_;
    return true;
  }

  bool parse_object(Value& out) {
    if (!enter(p_)) return false;
    ++p_;
    skip_ws();
    if (p_ == end_) return fail_eof("EOF while parsing an object");
    const std::size_t base = members_.size;
    if (*p_ != '}') {
      for (;;) {
        if (*p_ != '"') return fail("key must be a string", p_);
        ++p_;
        std::string_view key;
        if (!scan_string(key)) return false;
        const std::size_t slot = members_.size;
        store_key(*new (members_.push()) Member(), key);
        skip_ws();
        if (p_ == end_) return fail_eof("EOF while parsing an object");
        if (*p_ != ':') return fail("expected `:`", p_);
        ++p_;
        skip_ws();
        if (p_ == end_) return fail_eof("EOF while parsing a value");
        if (*p_ == '[' || *p_ == '{') {
          Value v;
          if (!parse_value(v)) return false;
          members_.data[slot].value_.take(v);
        } else if (!parse_value(members_.data[slot].value_)) {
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
    new (&out.u_.object) Object();
    out.kind_ = Kind::Object;
    const bool plain = build_object(out.u_.object, base);
    out.flags_ = container_flags(plain, out.u_.object.h_);
    --depth_;
    return true;
  }

  // Member::set_key, with short keys of the input copied as two words.
  void store_key(Member& m, std::string_view key) const {
    const std::size_t n = key.size();
    if (!kLittleEndian || n > Member::kInlineKey || key.data() < begin_ || end_ - key.data() < 16) {
      m.set_key(key);
      return;
    }
    std::uint64_t lo = load8(key.data());
    std::uint64_t hi = load8(key.data() + 8);
    // Only the key's own bytes, zeros after them.
    if (n < 8) {
      lo &= (std::uint64_t{1} << (8 * n)) - 1;
      hi = 0;
    } else if (n < 16) {
      hi &= (std::uint64_t{1} << (8 * (n - 8))) - 1;
    }
    std::memcpy(m.key_.small, &lo, 8);
    std::memcpy(m.key_.small + 8, &hi, 8);
    m.key_size_ = static_cast<std::uint32_t>(n);
  }

  static std::uint8_t container_flags(bool plain, const detail::BlockHeader* h) {
    return static_cast<std::uint8_t>((plain ? Value::kPlainElements : 0) |
                                     (h->chunk != nullptr ? Value::kArenaBlock : 0));
  }

  // The first eight bytes of a key, as a number that orders like the bytes
  // (inline keys are padded with zeros).
  static std::uint64_t key_prefix(const Member& m) {
    const std::uint64_t w = load8(m.key_data());
    if constexpr (kLittleEndian) return __builtin_bswap64(w);
    return w;
  }

  // Three-way comparison of keys by their unsigned bytes, given their
  // prefixes.
  static int compare_keys(const Member& a, std::uint64_t pa, const Member& b, std::uint64_t pb) {
    if (pa != pb) return pa < pb ? -1 : 1;
    // Equal first eight bytes: when either key is that short, it is a prefix
    // of the other.
    const std::uint32_t la = a.key_size_;
    const std::uint32_t lb = b.key_size_;
    if (la > 8 && lb > 8) {
      const int c = std::memcmp(a.key_data() + 8, b.key_data() + 8, std::min(la, lb) - 8);
      if (c != 0) return c;
    }
    return la < lb ? -1 : (la > lb ? 1 : 0);
  }

  // Moves members_[base..] into `obj` sorted by key, keeping the last of
  // each repeated key. True when no member owns memory.
  bool build_object(Object& obj, std::size_t base) {
    const std::size_t n = members_.size - base;
    if (n == 0) return true;
    Member* const ms = members_.data + base;
    // Records are small: their prefixes and order fit on the stack.
    constexpr std::size_t kSmall = 24;
    std::array<std::uint64_t, kSmall> small_prefixes;
    std::array<std::uint32_t, kSmall> small_order;
    if (n > kSmall) {
      prefixes_.resize(n);
      order_.resize(n);
    }
    std::uint64_t* const prefix = n > kSmall ? prefixes_.data() : small_prefixes.data();
    std::uint32_t* const order = n > kSmall ? order_.data() : small_order.data();
    auto cmp = [ms, prefix](std::uint32_t a, std::uint32_t b) {
      return compare_keys(ms[a], prefix[a], ms[b], prefix[b]);
    };

    bool plain = true;
    bool in_order = true;
    for (std::uint32_t i = 0; i < n; ++i) {
      plain = plain && ms[i].key_size_ <= Member::kInlineKey && !ms[i].value_.owns_heap();
      prefix[i] = key_prefix(ms[i]);
      if (i > 0 && in_order) in_order = cmp(i - 1, i) < 0;
    }
    obj.h_ = arena_.allocate(n, sizeof(Member));
    Member* const dst = obj.data();
    if (in_order) {
      // Written sorted without repeats: one copy.
      detail::relocate(dst, ms, n);
      obj.h_->size = static_cast<std::uint32_t>(n);
      members_.size = base;
      return plain;
    }
    for (std::uint32_t i = 0; i < n; ++i) order[i] = i;
    if (n <= kSmall) {
      // Insertion sort is stable and fastest for a few members.
      for (std::size_t i = 1; i < n; ++i) {
        const std::uint32_t x = order[i];
        std::size_t j = i;
        for (; j > 0 && cmp(x, order[j - 1]) < 0; --j) order[j] = order[j - 1];
        order[j] = x;
      }
    } else {
      std::stable_sort(order, order + n, [&cmp](std::uint32_t a, std::uint32_t b) { return cmp(a, b) < 0; });
    }
    std::uint32_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
      Member& m = ms[order[i]];
      if (i + 1 < n && cmp(order[i], order[i + 1]) == 0) {
        ms[order[i + 1]].repeated_ = true;
        m.~Member();
        continue;
      }
      // One member at a time: a fixed-size copy, no call.
      std::memcpy(static_cast<void*>(dst + kept), static_cast<const void*>(&m), sizeof(Member));
      ++kept;
    }
    obj.h_->size = kept;
    members_.size = base;
    return plain;
  }

  // Where the tree's containers live.
  detail::BlockArena arena_;
  const char* begin_;
  const char* p_;
  const char* end_;
  std::uint32_t depth_ = 0;
  std::uint32_t max_depth_;
  bool offsets_fit_;
  Scratch<Value> values_;
  Scratch<Member> members_;
  std::vector<std::uint32_t> order_;
  std::vector<std::uint64_t> prefixes_;
  std::string decoded_;

  bool failed_ = false;
  bool eof_ = false;
  const char* message_ = "";
  const char* at_ = nullptr;
};

Result<Value> parse(std::string_view text, ParseOptions options) { return Parser(text, options).run(); }

}  // namespace velmora::core::json
