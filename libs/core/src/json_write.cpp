#include "velmora/core/json_write.hpp"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "velmora/core/format.hpp"

namespace velmora::core::json {
namespace {

// For each byte, the letter after the backslash of its escape, 'u' for the
// \u00xx form, 0 for a byte written as it is.
constexpr std::array<char, 256> kEscape = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = 'u';
  t['"'] = '"';
  t['\\'] = '\\';
  t['\b'] = 'b';
  t['\t'] = 't';
  t['\n'] = 'n';
  t['\f'] = 'f';
  t['\r'] = 'r';
  return t;
}();

// Shortest digits of a finite float, in the layout chosen by its decimal
// exponent: plain between `plain_min` and `plain_max`, scientific outside.
template <typename F>
void append_float(std::string& out, F value, int plain_min, int plain_max) {
  // to_chars in scientific form gives the shortest round-trip digits of the
  // value's own precision, e.g. "1.5e-07", "3.4028235e+38", "-0e+00".
  std::array<char, 64> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
  assert(ec == std::errc{});
  const char* p = buf.data();
  if (*p == '-') {
    out += '-';
    ++p;
  }
  std::array<char, 32> digits{};
  int n = 0;
  digits[static_cast<std::size_t>(n++)] = *p++;
  if (*p == '.') {
    ++p;
    while (*p != 'e') digits[static_cast<std::size_t>(n++)] = *p++;
  }
  ++p;  // 'e'
  const bool exp_negative = *p == '-';
  ++p;
  int e = 0;
  for (; p < end; ++p) e = e * 10 + (*p - '0');
  if (exp_negative) e = -e;

  const std::string_view d(digits.data(), static_cast<std::size_t>(n));
  if (e >= plain_min && e <= plain_max) {
    if (e < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out += d;
    } else if (e < n - 1) {
      out += d.substr(0, static_cast<std::size_t>(e + 1));
      out += '.';
      out += d.substr(static_cast<std::size_t>(e + 1));
    } else {
      out += d;
      out.append(static_cast<std::size_t>(e - n + 1), '0');
      out += ".0";
    }
    return;
  }
  out += d[0];
  if (n > 1) {
    out += '.';
    out += d.substr(1);
  }
  out += 'e';
  out += e < 0 ? '-' : '+';
  std::array<char, 8> eb{};
  auto r = std::to_chars(eb.data(), eb.data() + eb.size(), e < 0 ? -e : e);
  out.append(eb.data(), r.ptr);
}

template <typename U>
void append_decimal(std::string& out, U u) {
  std::array<char, 24> buf{};
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), u);
  out.append(buf.data(), r.ptr);
}

}  // namespace

namespace detail {

std::size_t utf8_multibyte_length(const unsigned char* p, const unsigned char* end) {
  const unsigned char b0 = p[0];
  const std::size_t avail = static_cast<std::size_t>(end - p);
  auto cont = [](unsigned char b) { return (b & 0xC0U) == 0x80U; };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    return avail >= 2 && cont(p[1]) ? 2 : 0;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (avail < 3 || !cont(p[1]) || !cont(p[2])) return 0;
    if (b0 == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (b0 == 0xED && p[1] > 0x9F) return 0;  // surrogates
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (avail < 4 || !cont(p[1]) || !cont(p[2]) || !cont(p[3])) return 0;
    if (b0 == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (b0 == 0xF4 && p[1] > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace detail

bool is_valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    // Eight ASCII bytes at a time.
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if ((w & 0x8080808080808080ULL) != 0) break;
      p += 8;
    }
    if (p == end) break;
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const std::size_t len = detail::utf8_multibyte_length(p, end);
    if (len == 0) return false;
    p += len;
  }
  return true;
}

void append_quoted(std::string& out, std::string_view s) {
  out += '"';
  const char* run = s.data();
  const char* end = s.data() + s.size();
  for (const char* p = run; p < end; ++p) {
    const char esc = kEscape[static_cast<unsigned char>(*p)];
    if (esc == 0) continue;
    out.append(run, p);
    out += '\\';
    out += esc;
    if (esc == 'u') {
      constexpr char kHex[] = "0123456789abcdef";
      const auto c = static_cast<unsigned char>(*p);
      out += "00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
    run = p + 1;
  }
  out.append(run, end);
  out += '"';
}

bool append_f32(std::string& out, float f) {
  if (!std::isfinite(f)) return false;
  append_float(out, f, -6, 12);
  return true;
}

bool append_f64(std::string& out, double d) {
  if (!std::isfinite(d)) return false;
  append_float(out, d, -5, 15);
  return true;
}

std::optional<std::string> f32_text(float f) {
  std::string s;
  if (!append_f32(s, f)) return std::nullopt;
  return s;
}

std::optional<std::string> f64_text(double d) {
  std::string s;
  if (!append_f64(s, d)) return std::nullopt;
  return s;
}

// ---- Writer ----

void Writer::newline_indent(std::size_t depth) {
  static constexpr std::string_view kIndent =
      "\n                                                                "
      "                                                                ";
  const std::size_t n = 1 + depth * 2;
  if (n <= kIndent.size()) {
    out_.append(kIndent.data(), n);
  } else {
    out_ += '\n';
    out_.append(depth * 2, ' ');
  }
}

void Writer::before_value() {
  if (levels_.empty()) return;
  Level& l = levels_.back();
  if (l.object) {
    assert(key_pending_ && "a value inside an object needs a key first");
    key_pending_ = false;
    return;
  }
  if (l.count > 0) out_ += ',';
  if (layout_ == Layout::Pretty) newline_indent(levels_.size());
  ++l.count;
}

void Writer::begin_object() {
  before_value();
  out_ += '{';
  levels_.push_back(Level{true, 0, 0, 0});
}

void Writer::begin_array() {
  before_value();
  out_ += '[';
  levels_.push_back(Level{false, 0, 0, 0});
}

void Writer::end_object() {
  assert(!levels_.empty() && levels_.back().object && !key_pending_);
  const bool had_members = levels_.back().count > 0;
  levels_.pop_back();
  if (had_members && layout_ == Layout::Pretty) newline_indent(levels_.size());
  out_ += '}';
}

void Writer::end_array() {
  assert(!levels_.empty() && !levels_.back().object);
  const bool had_elements = levels_.back().count > 0;
  levels_.pop_back();
  if (had_elements && layout_ == Layout::Pretty) newline_indent(levels_.size());
  out_ += ']';
}

void Writer::key(std::string_view name) {
  assert(!levels_.empty() && levels_.back().object && !key_pending_);
  Level& l = levels_.back();
  if (l.count > 0) out_ += ',';
  if (layout_ == Layout::Pretty) newline_indent(levels_.size());
  ++l.count;
  key_pending_ = true;
  l.key_at = out_.size() + 1;
  if (!is_valid_utf8(name)) {
    append_quoted(out_, "");
    l.key_size = 0;
    fail("a member name that is not valid UTF-8");
  } else {
    append_quoted(out_, name);
    l.key_size = out_.size() - l.key_at - 1;
  }
  out_ += layout_ == Layout::Pretty ? ": " : ":";
}

void Writer::null_value() {
  before_value();
  out_ += "null";
}

void Writer::bool_value(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}

void Writer::int_value(std::int64_t i) {
  before_value();
  append_decimal(out_, i);
}

void Writer::uint_value(std::uint64_t u) {
  before_value();
  append_decimal(out_, u);
}

void Writer::f32_value(float f) {
  before_value();
  if (!append_f32(out_, f)) {
    fail(fmt::format("the non-finite number {}", format_f32(f)));
    out_ += "null";
  }
}

void Writer::f64_value(double d) {
  before_value();
  if (!append_f64(out_, d)) {
    fail(fmt::format("the non-finite number {}", format_f64(d)));
    out_ += "null";
  }
}

void Writer::string_value(std::string_view s) {
  before_value();
  if (!is_valid_utf8(s)) {
    fail("a string that is not valid UTF-8");
    out_ += "null";
    return;
  }
  append_quoted(out_, s);
}

void Writer::value(const Value& v) {
  switch (v.kind()) {
    case Kind::Null: null_value(); break;
    case Kind::Bool: bool_value(v.as_bool()); break;
    case Kind::Integer:
      before_value();
      if (v.is_negative_integer()) out_ += '-';
      append_decimal(out_, v.magnitude());
      break;
    case Kind::Float: f64_value(*v.as_f64()); break;
    case Kind::String: string_value(v.as_string()); break;
    case Kind::Array:
      begin_array();
      for (const Value& e : v.as_array()) value(e);
      end_array();
      break;
    case Kind::Object:
      begin_object();
      for (const Member& m : v.as_object()) {
        key(m.key());
        value(m.value());
      }
      end_object();
      break;
  }
}

std::string Writer::path() const {
  std::string p = "$";
  for (const Level& l : levels_) {
    if (l.object) {
      p += '.';
      if (l.key_at + l.key_size <= out_.size()) p.append(out_, l.key_at, l.key_size);
    } else {
      p += fmt::format("[{}]", l.count == 0 ? 0 : l.count - 1);
    }
  }
  return p;
}

void Writer::fail(std::string what) {
  if (error_) return;
  error_ = Error(fmt::format("cannot write {} as JSON (at {})", what, path()));
}

Result<void> Writer::status() const {
  if (error_) return std::unexpected(*error_);
  return {};
}

Result<std::string> to_string(const Value& value, Layout layout) {
  std::string out;
  Writer w(out, layout);
  w.value(value);
  if (auto s = w.status(); !s) return std::unexpected(s.error());
  return out;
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

}  // namespace velmora::core::json
