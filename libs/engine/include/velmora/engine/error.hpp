#pragma once
// The error of every engine operation. Wrapped errors show their own text
// unchanged; the engine's own variants prefix theirs.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "velmora/core/codec_error.hpp"
#include "velmora/core/io_error.hpp"
#include "velmora/core/time.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/render_error.hpp"

namespace velmora::engine {

namespace engine_error {
struct Model {
  models::ModelError error;
  friend bool operator==(const Model&, const Model&) = default;
};
struct Time {
  core::TimeError error;
  friend bool operator==(const Time&, const Time&) = default;
};
struct Render {
  models::RenderError error;
  friend bool operator==(const Render&, const Render&) = default;
};
struct Decode {
  core::DecodeError error;
  friend bool operator==(const Decode&, const Decode&) = default;
};
struct Io {
  core::IoError error;
  friend bool operator==(const Io&, const Io&) = default;
};
struct Import {
  std::string message;
  friend bool operator==(const Import&, const Import&) = default;
};
struct Export {
  std::string message;
  friend bool operator==(const Export&, const Export&) = default;
};
struct MediaNotFound {
  std::string path;  // as displayed
  friend bool operator==(const MediaNotFound&, const MediaNotFound&) = default;
};
struct Unsupported {
  std::string message;
  friend bool operator==(const Unsupported&, const Unsupported&) = default;
};
}  // namespace engine_error

class EngineError {
 public:
  using Variant = std::variant<engine_error::Model, engine_error::Time, engine_error::Render, engine_error::Decode,
                               engine_error::Io, engine_error::Import, engine_error::Export,
                               engine_error::MediaNotFound, engine_error::Unsupported>;

  // The variant's position in declaration order.
  enum class Kind : std::uint8_t { Model, Time, Render, Decode, Io, Import, Export, MediaNotFound, Unsupported };

  template <class V>
  static constexpr bool is_alternative =
      std::is_same_v<V, engine_error::Model> || std::is_same_v<V, engine_error::Time> ||
      std::is_same_v<V, engine_error::Render> || std::is_same_v<V, engine_error::Decode> ||
      std::is_same_v<V, engine_error::Io> || std::is_same_v<V, engine_error::Import> ||
      std::is_same_v<V, engine_error::Export> || std::is_same_v<V, engine_error::MediaNotFound> ||
      std::is_same_v<V, engine_error::Unsupported>;

  template <class V>
    requires(is_alternative<std::remove_cvref_t<V>>)
  EngineError(V&& v) : value_(std::forward<V>(v)) {}  // NOLINT: implicit from any variant

  // The errors of the layers below convert implicitly.
  EngineError(models::ModelError e) : value_(engine_error::Model{std::move(e)}) {}     // NOLINT
  EngineError(core::TimeError e) : value_(engine_error::Time{std::move(e)}) {}         // NOLINT
  EngineError(models::RenderError e) : value_(engine_error::Render{std::move(e)}) {}   // NOLINT
  EngineError(core::DecodeError e) : value_(engine_error::Decode{std::move(e)}) {}     // NOLINT
  EngineError(core::IoError e) : value_(engine_error::Io{std::move(e)}) {}             // NOLINT

  [[nodiscard]] static EngineError import(std::string message) { return engine_error::Import{std::move(message)}; }
  [[nodiscard]] static EngineError export_failed(std::string message) {
    return engine_error::Export{std::move(message)};
  }
  [[nodiscard]] static EngineError media_not_found(std::string path) {
    return engine_error::MediaNotFound{std::move(path)};
  }
  [[nodiscard]] static EngineError unsupported(std::string message) {
    return engine_error::Unsupported{std::move(message)};
  }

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
  // The wrapped document error, when this is one.
  [[nodiscard]] const models::ModelError* model() const {
    const auto* m = get_if<engine_error::Model>();
    return m != nullptr ? &m->error : nullptr;
  }

  // The display line, e.g. "unsupported on this build: ...".
  [[nodiscard]] std::string message() const;

  friend bool operator==(const EngineError&, const EngineError&) = default;

 private:
  Variant value_;
};

}  // namespace velmora::engine

template <>
struct fmt::formatter<velmora::engine::EngineError> : fmt::formatter<std::string_view> {
  auto format(const velmora::engine::EngineError& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
