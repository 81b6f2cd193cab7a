#pragma once
// The error of the whole compositor, with exact display texts.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>

namespace velmora::compositor {

namespace gpu {
struct GpuError;
}

namespace compositor_error {
struct NoAdapter {
  std::string message;
};
struct RequestDevice {
  std::string message;
};
struct InvalidDimensions {
  std::uint32_t width;
  std::uint32_t height;
};
struct UnsupportedFormat {
  std::string message;
};
struct MalformedFrame {
  std::string message;
};
struct BufferMap {};
// The GPU layer refused an object or a command the compositor asked for
// (out of memory, a lost context, a limit); the text is the layer's own.
struct Gpu {
  std::string message;
};
}  // namespace compositor_error

class CompositorError {
 public:
  using Variant = std::variant<compositor_error::NoAdapter, compositor_error::RequestDevice,
                               compositor_error::InvalidDimensions, compositor_error::UnsupportedFormat,
                               compositor_error::MalformedFrame, compositor_error::BufferMap, compositor_error::Gpu>;

  // The variant's position in declaration order.
  enum class Kind : std::uint8_t {
    NoAdapter,
    RequestDevice,
    InvalidDimensions,
    UnsupportedFormat,
    MalformedFrame,
    BufferMap,
    Gpu,
  };

  template <typename V>
    requires std::is_constructible_v<Variant, V&&>
  CompositorError(V&& v) : value_(std::forward<V>(v)) {}  // NOLINT: implicit from any variant

  static CompositorError no_adapter(std::string m) { return compositor_error::NoAdapter{std::move(m)}; }
  static CompositorError request_device(std::string m) { return compositor_error::RequestDevice{std::move(m)}; }
  static CompositorError invalid_dimensions(std::uint32_t w, std::uint32_t h) {
    return compositor_error::InvalidDimensions{w, h};
  }
  static CompositorError unsupported_format(std::string m) { return compositor_error::UnsupportedFormat{std::move(m)}; }
  static CompositorError malformed_frame(std::string m) { return compositor_error::MalformedFrame{std::move(m)}; }
  static CompositorError buffer_map() { return compositor_error::BufferMap{}; }
  static CompositorError gpu(const gpu::GpuError& error);

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(value_.index()); }
  [[nodiscard]] const Variant& value() const { return value_; }
  template <typename V>
  [[nodiscard]] const V* get_if() const {
    return std::get_if<V>(&value_);
  }
  template <typename V>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<V>(value_);
  }

  // The display line, e.g. "invalid canvas dimensions: 0x720".
  [[nodiscard]] std::string message() const;

  friend bool operator==(const CompositorError& a, const CompositorError& b) {
    return a.kind() == b.kind() && a.message() == b.message();
  }

 private:
  Variant value_;
};

}  // namespace velmora::compositor

template <>
struct fmt::formatter<velmora::compositor::CompositorError> : fmt::formatter<std::string_view> {
  auto format(const velmora::compositor::CompositorError& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
