#include "velmora/compositor/lut.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "velmora/core/format.hpp"
#include "velmora/core/overloaded.hpp"

namespace velmora::compositor {

namespace le = lut_error;

namespace {

using core::Overloaded;

// The most values any valid table holds; rows beyond it are only counted.
constexpr std::size_t kMaxValues = std::size_t{3} * kCubeLutMaxSize * kCubeLutMaxSize * kCubeLutMaxSize;

// Byte length of the Unicode white-space character that starts at `pos`, or 0.
std::size_t white_space_at(std::string_view s, std::size_t pos) {
  const auto b = [&](std::size_t i) -> unsigned char {
    return pos + i < s.size() ? static_cast<unsigned char>(s[pos + i]) : 0;
  };
  const unsigned char c = b(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c < 0x80) return 0;
  if (c == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;  // U+0085, U+00A0
  if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;     // U+1680
  if (c == 0xE2 && b(1) == 0x80) {
    const unsigned char d = b(2);
    if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;  // U+2000..200A, 2028, 2029, 202F
  }
  if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
  return 0;
}

// Byte length of the white-space character that ends `s`, or 0.
std::size_t white_space_before_end(std::string_view s) {
  for (std::size_t len = 1; len <= 3 && len <= s.size(); ++len) {
    if (white_space_at(s, s.size() - len) == len) return len;
  }
  return 0;
}

std::string_view trim(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = white_space_at(s, 0);
    if (n == 0) break;
    s.remove_prefix(n);
  }
  while (!s.empty()) {
    const std::size_t n = white_space_before_end(s);
    if (n == 0) break;
    s.remove_suffix(n);
  }
  return s;
}

// Splits a trimmed line at runs of white space.
class Tokens {
 public:
  explicit Tokens(std::string_view line) : rest_(line) {}

  std::optional<std::string_view> next() {
    while (!rest_.empty()) {
      const std::size_t n = white_space_at(rest_, 0);
      if (n == 0) break;
      rest_.remove_prefix(n);
    }
    if (rest_.empty()) return std::nullopt;
    std::size_t end = 0;
    while (end < rest_.size() && white_space_at(rest_, end) == 0) ++end;
    const std::string_view token = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return token;
  }

 private:
  std::string_view rest_;
};

// When a decimal literal is out of f32 range, tells whether it is too large
// (true) or too small (false), from the decimal exponent of its leading digit.
bool literal_overflows(std::string_view s) {
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  std::int64_t int_digits = 0;  // digits before the point, after leading zeros
  std::int64_t lead_zeros_after_point = 0;
  bool seen_nonzero = false;
  bool after_point = false;
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.') {
      after_point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (c != '0') seen_nonzero = true;
    if (!after_point && seen_nonzero) ++int_digits;
    if (after_point && !seen_nonzero) ++lead_zeros_after_point;
  }
  std::int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      exponent = std::min<std::int64_t>(exponent * 10 + (s[i] - '0'), std::int64_t{1} << 40);
    }
    if (negative) exponent = -exponent;
  }
  const std::int64_t magnitude = int_digits > 0 ? int_digits + exponent : exponent - lead_zeros_after_point;
  return magnitude > 0;
}

// A finite f32 decimal literal: optional sign, digits with an optional
// fraction, optional exponent. Infinities, NaN and anything else are refused;
// a literal too small for f32 reads as zero of its sign.
std::optional<float> parse_f32(std::string_view token) {
  std::string_view body = token;
  if (!body.empty() && body[0] == '+') {
    body.remove_prefix(1);
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) return std::nullopt;
  }
  if (body.empty()) return std::nullopt;
  // from_chars would also take "inf" and "nan"; they are refused either way,
  // but only digits and '.' may start a literal after the sign.
  const std::size_t first = body[0] == '-' ? 1 : 0;
  if (first >= body.size() || !(body[first] == '.' || (body[first] >= '0' && body[first] <= '9'))) {
    return std::nullopt;
  }
  float value = 0.0F;
  const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (ptr != body.data() + body.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    if (literal_overflows(body)) return std::nullopt;
    return body[0] == '-' ? -0.0F : 0.0F;
  }
  if (ec != std::errc{} || !std::isfinite(value)) return std::nullopt;
  return value;
}

// An unsigned decimal integer that fits 32 bits; a leading '+' is allowed.
std::optional<std::uint32_t> parse_u32(std::string_view token) {
  if (!token.empty() && token[0] == '+') token.remove_prefix(1);
  if (token.empty() || token[0] < '0' || token[0] > '9') return std::nullopt;
  std::uint32_t value = 0;
  const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value, 10);
  if (ec != std::errc{} || ptr != token.data() + token.size()) return std::nullopt;
  return value;
}

std::optional<std::array<float, 3>> three_numbers(Tokens& tokens) {
  std::array<float, 3> out{};
  for (float& v : out) {
    const auto token = tokens.next();
    if (!token) return std::nullopt;
    const auto value = parse_f32(*token);
    if (!value) return std::nullopt;
    v = *value;
  }
  return out;
}

std::uint8_t unit_to_byte(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::uint8_t>(std::round(std::clamp(v, 0.0F, 1.0F) * 255.0F));
}

}  // namespace

std::string LutError::message() const {
  return std::visit(
      Overloaded{
          [](const le::MissingSize&) { return std::string("missing LUT_3D_SIZE (1D LUTs are not supported)"); },
          [](const le::InvalidSize& e) {
            return fmt::format("invalid LUT_3D_SIZE {} (expected 2..={})", e.size, kCubeLutMaxSize);
          },
          [](const le::Parse& e) { return fmt::format("line {}: {}", e.line, e.message); },
          [](const le::EntryCount& e) { return fmt::format("expected {} data rows, found {}", e.expected, e.found); },
      },
      value_);
}

std::string LutFileError::message() const {
  if (const auto* detail = std::get_if<std::string>(&value_)) return *detail;
  return std::get<LutError>(value_).message();
}

std::expected<CubeLut, LutError> CubeLut::parse(std::string_view text) {
  CubeLut lut;
  std::optional<std::uint32_t> size;
  std::size_t value_count = 0;  // all values read, including those not kept

  std::size_t line_number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    std::string_view raw = text.substr(start, end - start);
    start = newline == std::string_view::npos ? text.size() : newline + 1;
    ++line_number;

    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;

    Tokens tokens(line);
    const std::string_view keyword = *tokens.next();
    if (keyword == "TITLE") continue;
    if (keyword == "DOMAIN_MIN" || keyword == "DOMAIN_MAX") {
      const auto values = three_numbers(tokens);
      if (!values) return std::unexpected(LutError::parse(line_number, fmt::format("unreadable {}", keyword)));
      (keyword == "DOMAIN_MIN" ? lut.domain_min : lut.domain_max) = *values;
      continue;
    }
    if (keyword == "LUT_3D_SIZE") {
      const auto token = tokens.next();
      const auto value = token ? parse_u32(*token) : std::nullopt;
      if (!value) return std::unexpected(LutError::parse(line_number, "unreadable LUT_3D_SIZE"));
      if (*value < kCubeLutMinSize || *value > kCubeLutMaxSize) return std::unexpected(le::InvalidSize{*value});
      size = *value;
      // Bounded by kCubeLutMaxSize, checked above.
      lut.data.reserve(std::size_t{3} * *value * *value * *value);
      continue;
    }
    if (keyword == "LUT_1D_SIZE") return std::unexpected(le::MissingSize{});

    Tokens row_tokens(line);
    const auto row = three_numbers(row_tokens);
    if (!row) return std::unexpected(LutError::parse(line_number, "expected three numbers"));
    if (row_tokens.next()) return std::unexpected(LutError::parse(line_number, "expected exactly three numbers"));
    // A table with more values than any valid size allows fails below by its
    // count; keeping them would only let a hostile file grow memory.
    if (lut.data.size() < kMaxValues) lut.data.insert(lut.data.end(), row->begin(), row->end());
    value_count += 3;
  }

  if (!size) return std::unexpected(le::MissingSize{});
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (lut.domain_min[axis] >= lut.domain_max[axis]) {
      return std::unexpected(LutError::parse(
          0, fmt::format("domain axis {} is empty ({} >= {})", axis, core::format_f32(lut.domain_min[axis]),
                         core::format_f32(lut.domain_max[axis]))));
    }
  }
  const std::size_t rows = std::size_t{*size} * *size * *size;
  if (value_count != 3 * rows) return std::unexpected(le::EntryCount{rows, value_count / 3});
  lut.size = *size;
  return lut;
}

std::expected<CubeLut, LutFileError> CubeLut::load(const std::filesystem::path& path) {
  const auto system_error = [](int code) { return LutFileError::read(std::generic_category().message(code)); };

  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(system_error(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(system_error(errno));
  if (S_ISDIR(info.st_mode)) return std::unexpected(system_error(EISDIR));
  const auto too_large = [] {
    return LutFileError::read(fmt::format("file is larger than {} MiB", kCubeFileMaxBytes >> 20));
  };
  if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > kCubeFileMaxBytes) {
    return std::unexpected(too_large());
  }

  // Pipes and devices report no size; read in chunks up to the limit.
  std::string text;
  if (S_ISREG(info.st_mode)) text.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error(errno));
    }
    if (n == 0) break;
    if (text.size() + static_cast<std::size_t>(n) > kCubeFileMaxBytes) return std::unexpected(too_large());
    text.append(chunk, static_cast<std::size_t>(n));
  }

  auto lut = parse(text);
  if (!lut) return std::unexpected(LutFileError(std::move(lut.error())));
  return std::move(*lut);
}

std::vector<std::uint8_t> CubeLut::rgba8_texels() const {
  const std::size_t rows = data.size() / 3;
  std::vector<std::uint8_t> texels(rows * 4);
  for (std::size_t i = 0; i < rows; ++i) {
    texels[4 * i + 0] = unit_to_byte(data[3 * i + 0]);
    texels[4 * i + 1] = unit_to_byte(data[3 * i + 1]);
    texels[4 * i + 2] = unit_to_byte(data[3 * i + 2]);
    texels[4 * i + 3] = 255;
  }
  return texels;
}

}  // namespace velmora::compositor
