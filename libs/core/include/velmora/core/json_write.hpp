#pragma once
// JSON writers: a streaming writer for records (members in the order the
// record gives them) and whole-tree writers for values.
//
// Pretty layout: two spaces per level, every member and element on its own
// line, ": " after a key, "," directly after every member but the last, "{}"
// and "[]" for empty containers, no final line feed. Compact layout: no white
// space at all. Numbers that are not finite cannot be written: the writer
// records an error instead of writing null, so a save fails rather than
// producing a document that cannot be read back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/core/json_error.hpp"
#include "velmora/core/json_value.hpp"

namespace velmora::core::json {

enum class Layout : std::uint8_t { Pretty, Compact };

// Appends to a caller's buffer. Writing into memory cannot fail; the only
// failures are values that JSON cannot hold (a non-finite number, a string
// that is not valid UTF-8). The first failure is kept and reported by
// status(); writing goes on with null in place of the refused value so the
// buffer stays well formed.
class Writer {
 public:
  explicit Writer(std::string& out, Layout layout = Layout::Pretty) : out_(out), layout_(layout) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // Names the next value inside an object.
  void key(std::string_view name);

  void null_value();
  void bool_value(bool b);
  void int_value(std::int64_t i);
  void uint_value(std::uint64_t u);
  // A 32-bit float in its shortest form ("1.0", "0.1", "1e-7", "1e+13").
  void f32_value(float f);
  // A 64-bit float in its shortest form ("1.0", "0.1", "1e-6", "1e+16").
  void f64_value(double d);
  void string_value(std::string_view s);
  // A whole tree; object members come out in their stored (sorted) order.
  void value(const Value& v);

  [[nodiscard]] bool failed() const { return error_.has_value(); }
  [[nodiscard]] Result<void> status() const;

 private:
  struct Level {
    bool object = false;
    std::uint64_t count = 0;
    // Where the current member's quoted name sits in the output, for the
    // path in error messages (no copy of the name is kept).
    std::size_t key_at = 0;
    std::size_t key_size = 0;
  };
  void before_value();
  void newline_indent(std::size_t depth);
  void fail(std::string what);
  [[nodiscard]] std::string path() const;

  std::string& out_;
  Layout layout_;
  std::vector<Level> levels_;
  bool key_pending_ = false;
  std::optional<Error> error_;
};

// The whole tree as text in the given layout (keys sorted, as stored).
Result<std::string> to_string(const Value& value, Layout layout);
inline Result<std::string> to_pretty(const Value& value) { return to_string(value, Layout::Pretty); }
inline Result<std::string> to_compact(const Value& value) { return to_string(value, Layout::Compact); }

// Shortest text that reads back as the same f32: plain notation for decimal
// exponents -6 to 12 with ".0" on whole numbers, scientific ("1e+13",
// "1.5e-7") outside. nullopt for NaN and the infinities.
std::optional<std::string> f32_text(float f);
// The same for an f64, plain for decimal exponents -5 to 15.
std::optional<std::string> f64_text(double d);
// Appending forms; false (and nothing appended) for a non-finite number.
bool append_f32(std::string& out, float f);
bool append_f64(std::string& out, double d);

// Appends `s` as a JSON string with quotes; `s` must be valid UTF-8.
void append_quoted(std::string& out, std::string_view s);

bool is_valid_utf8(std::string_view s);

// Appends code point `cp` (at most U+10FFFF, not a surrogate) as UTF-8.
void append_utf8(std::string& out, std::uint32_t cp);

namespace detail {
// Length of the well-formed UTF-8 sequence starting at `p` (a byte of 0x80 or
// above), or 0 when it is malformed: a stray continuation byte, an overlong
// form, a surrogate, a code point above U+10FFFF or a truncated sequence.
std::size_t utf8_multibyte_length(const unsigned char* p, const unsigned char* end);
}  // namespace detail

}  // namespace velmora::core::json
