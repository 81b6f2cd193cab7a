#pragma once
// The one error of scene resolution, rendering and export, below the
// renderer so that the engine reports it without depending on rendering. Display texts are what users and logs see.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "velmora/core/codec_error.hpp"
#include "velmora/core/io_error.hpp"
#include "velmora/core/time.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/ids.hpp"

namespace velmora::models {

namespace render_error {
struct Model {
  ModelError error;
  friend bool operator==(const Model&, const Model&) = default;
};
struct Decode {
  core::DecodeError error;
  friend bool operator==(const Decode&, const Decode&) = default;
};
// The compositor's error, carried by its display text so that this library
// does not depend on the GPU layer.
struct Compositor {
  std::string message;
  friend bool operator==(const Compositor&, const Compositor&) = default;
};
struct Encode {
  core::EncodeError error;
  friend bool operator==(const Encode&, const Encode&) = default;
};
struct Io {
  core::IoError error;
  friend bool operator==(const Io&, const Io&) = default;
};
struct MediaNotFound {
  MediaId media;
  friend bool operator==(const MediaNotFound&, const MediaNotFound&) = default;
};
struct NoFrame {
  MediaId media;
  core::RationalTime time;
  friend bool operator==(const NoFrame&, const NoFrame&) = default;
};
struct Unsupported {
  std::string message;
  friend bool operator==(const Unsupported&, const Unsupported&) = default;
};
struct Cancelled {
  friend bool operator==(const Cancelled&, const Cancelled&) = default;
};
}  // namespace render_error

// Anything with a display text, such as the compositor's or a LUT's error.
template <class E>
concept HasMessage = requires(const E& e) {
  { e.message() } -> std::convertible_to<std::string>;
};

class RenderError {
 public:
  using Variant = std::variant<render_error::Model, render_error::Decode, render_error::Compositor,
                               render_error::Encode, render_error::Io, render_error::MediaNotFound,
                               render_error::NoFrame, render_error::Unsupported, render_error::Cancelled>;

  // The variant's position in declaration order.
  enum class Kind : std::uint8_t {
    Model,
    Decode,
    Compositor,
    Encode,
    Io,
    MediaNotFound,
    NoFrame,
    Unsupported,
    Cancelled
  };

  template <class V>
    requires(std::is_same_v<std::remove_cvref_t<V>, render_error::Model> ||
             std::is_same_v<std::remove_cvref_t<V>, render_error::Decode> ||
             std::is_same_v<std::remove_cvref_t<V>, render_error::Compositor> ||
             std::is_same_v<std::remove_cvref_t<V>, render_error::Encode> ||
             std::is_same_v<std::remove_cvref_t<V>, render_error::Io> ||
             std::is_same_v<std::remove_cvref_t<V>, render_error::MediaNotFound> ||
             std::is_same_v<std::remove_cvref_t<V>, render_error::NoFrame> ||
             std::is_same_v<std::remove_cvref_t<V>, render_error::Unsupported> ||
             std::is_same_v<std::remove_cvref_t<V>, render_error::Cancelled>)
  RenderError(V&& v) : value_(std::forward<V>(v)) {}  // NOLINT: implicit from any variant

  // The errors of the layers below convert implicitly, so `return std::unexpected(err)` works.
  RenderError(ModelError e) : value_(render_error::Model{std::move(e)}) {}  // NOLINT
  RenderError(core::DecodeError e) : value_(render_error::Decode{std::move(e)}) {}  // NOLINT
  RenderError(core::EncodeError e) : value_(render_error::Encode{std::move(e)}) {}  // NOLINT
  RenderError(core::IoError e) : value_(render_error::Io{std::move(e)}) {}          // NOLINT

  [[nodiscard]] static RenderError compositor(std::string message) {
    return render_error::Compositor{std::move(message)};
  }
  template <HasMessage E>
  [[nodiscard]] static RenderError compositor(const E& error) {
    return render_error::Compositor{std::string(error.message())};
  }
  [[nodiscard]] static RenderError media_not_found(MediaId media) { return render_error::MediaNotFound{media}; }
  [[nodiscard]] static RenderError no_frame(MediaId media, core::RationalTime time) {
    return render_error::NoFrame{media, time};
  }
  [[nodiscard]] static RenderError unsupported(std::string message) {
    return render_error::Unsupported{std::move(message)};
  }
  [[nodiscard]] static RenderError cancelled() { return render_error::Cancelled{}; }

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(value_.index()); }
  [[nodiscard]] const Variant& value() const { return value_; }
  template <class V>
  [[nodiscard]] const V* get_if() const {
    return std::get_if<V>(&value_);
  }
  template <class V>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<V>(value_);
  }

  // The display line, e.g. "export cancelled".
  [[nodiscard]] std::string message() const;

  friend bool operator==(const RenderError&, const RenderError&) = default;

 private:
  Variant value_;
};

}  // namespace velmora::models

template <>
struct fmt::formatter<velmora::models::RenderError> : fmt::formatter<std::string_view> {
  auto format(const velmora::models::RenderError& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
