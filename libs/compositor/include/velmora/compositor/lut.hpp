#pragma once
// 3D colour lookup tables read from ".cube" text files, and their conversion
// to the texels of a size x size x size RGBA8 3D texture.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

namespace velmora::compositor {

// Grid points per axis that a table may have.
inline constexpr std::uint32_t kCubeLutMinSize = 2;
inline constexpr std::uint32_t kCubeLutMaxSize = 65;

// A .cube file is read whole into memory; anything larger than this is not a
// LUT (a 65-point table with generous number formatting stays far below it).
inline constexpr std::size_t kCubeFileMaxBytes = std::size_t{64} << 20;

namespace lut_error {
struct MissingSize {};
struct InvalidSize {
  std::uint32_t size;
};
struct Parse {
  std::size_t line;  // 1-based; 0 for checks made after the last line
  std::string message;
};
struct EntryCount {
  std::size_t expected;  // rows
  std::size_t found;     // rows
};
}  // namespace lut_error

class LutError {
 public:
  using Variant = std::variant<lut_error::MissingSize, lut_error::InvalidSize, lut_error::Parse, lut_error::EntryCount>;
  enum class Kind : std::uint8_t { MissingSize, InvalidSize, Parse, EntryCount };

  template <typename V>
    requires std::is_constructible_v<Variant, V&&>
  LutError(V&& v) : value_(std::forward<V>(v)) {}  // NOLINT: implicit from any variant

  static LutError parse(std::size_t line, std::string message) { return lut_error::Parse{line, std::move(message)}; }

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(value_.index()); }
  [[nodiscard]] const Variant& value() const { return value_; }
  template <typename V>
  [[nodiscard]] const V* get_if() const {
    return std::get_if<V>(&value_);
  }

  // The display text, e.g. "line 3: unreadable LUT_3D_SIZE".
  [[nodiscard]] std::string message() const;

  friend bool operator==(const LutError& a, const LutError& b) {
    return a.kind() == b.kind() && a.message() == b.message();
  }

 private:
  Variant value_;
};

// Failure to load a .cube file: either the file could not be read (detail is
// the system's reason, e.g. "No such file or directory") or its text did not
// parse. Callers log the two differently.
class LutFileError {
 public:
  enum class Stage : std::uint8_t { Read, Parse };

  static LutFileError read(std::string detail) { return LutFileError(std::move(detail)); }
  LutFileError(LutError e) : value_(std::move(e)) {}  // NOLINT: implicit from a parse failure

  [[nodiscard]] Stage stage() const { return value_.index() == 0 ? Stage::Read : Stage::Parse; }
  // Present when stage() is Parse.
  [[nodiscard]] const LutError* parse_error() const { return std::get_if<LutError>(&value_); }
  // The read failure's detail, or the parse error's display text.
  [[nodiscard]] std::string message() const;

 private:
  explicit LutFileError(std::string detail) : value_(std::move(detail)) {}
  std::variant<std::string, LutError> value_;
};

// A parsed 3D table. Row k of `data` (three values: red, green, blue output)
// is grid point (k mod size, (k / size) mod size, k / size²) on the axes
// (red, green, blue): red varies fastest.
struct CubeLut {
  std::vector<float> data;  // 3 * size³ values in file order
  std::uint32_t size = 0;   // grid points per axis, kCubeLutMinSize..kCubeLutMaxSize
  std::array<float, 3> domain_min{0.0F, 0.0F, 0.0F};
  std::array<float, 3> domain_max{1.0F, 1.0F, 1.0F};

  // Strict parse of a .cube text; the first problem is reported.
  static std::expected<CubeLut, LutError> parse(std::string_view text);

  // Reads the whole file (at most kCubeFileMaxBytes) and parses it.
  static std::expected<CubeLut, LutFileError> load(const std::filesystem::path& path);

  // Four bytes per complete row in row order: each output value clamped to
  // 0..1, times 255, rounded half away from zero; alpha 255. For a valid table
  // that is 4 * size³ bytes: red along x, green along y, blue along z.
  [[nodiscard]] std::vector<std::uint8_t> rgba8_texels() const;

  friend bool operator==(const CubeLut&, const CubeLut&) = default;
};

}  // namespace velmora::compositor

template <>
struct fmt::formatter<velmora::compositor::LutError> : fmt::formatter<std::string_view> {
  auto format(const velmora::compositor::LutError& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
template <>
struct fmt::formatter<velmora::compositor::LutFileError> : fmt::formatter<std::string_view> {
  auto format(const velmora::compositor::LutFileError& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
