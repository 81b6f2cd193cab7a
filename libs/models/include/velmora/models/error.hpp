#pragma once
// The one error of the project document and of every checked model operation.
// Its display text is what users, logs and the assistant see.

#include <cstdint>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "velmora/core/time.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/kinds.hpp"
#include "velmora/models/schema.hpp"

namespace velmora::models {

namespace model_error {
struct UnsupportedSchema {
  ProjectSchema found;
  ProjectSchema expected;
};
struct InvalidProjectFile {
  std::string message;
};
struct UnknownTrack {
  TrackId id;
};
struct UnknownMedia {
  MediaId id;
};
struct UnknownClip {
  ClipId id;
};
struct DuplicateClip {
  ClipId id;
};
struct UnknownMarker {
  MarkerId id;
};
struct Overlap {
  TrackId track;
};
struct TrackKindMismatch {
  TrackId track;
  TrackKind kind;
};
struct MediaInUse {
  MediaId id;
};
struct SourceOutOfBounds {};
struct InvalidTimeRange {};
struct InvalidTransform {
  std::string message;
};
struct InvalidParameter {
  std::string message;
};
struct RateMismatch {
  core::Rational expected;
  core::Rational got;
};
struct TimeOverflow {};
struct SlotMediaMismatch {
  ClipId slot;
  SlotMedia accepts;
  MediaKind supplied;
};
struct SlotTooShort {
  ClipId slot;
};
struct SlotRetimed {
  ClipId slot;
};
struct PickCountMismatch {
  std::uint64_t picks;
  std::uint64_t fill_slots;
};
}  // namespace model_error

class ModelError {
 public:
  using Variant =
      std::variant<model_error::UnsupportedSchema, model_error::InvalidProjectFile, model_error::UnknownTrack,
                   model_error::UnknownMedia, model_error::UnknownClip, model_error::DuplicateClip,
                   model_error::UnknownMarker, model_error::Overlap, model_error::TrackKindMismatch,
                   model_error::MediaInUse, model_error::SourceOutOfBounds, model_error::InvalidTimeRange,
                   model_error::InvalidTransform, model_error::InvalidParameter, model_error::RateMismatch,
                   model_error::TimeOverflow, model_error::SlotMediaMismatch, model_error::SlotTooShort,
                   model_error::SlotRetimed, model_error::PickCountMismatch>;

  // The variant's position in declaration order.
  enum class Kind : std::uint8_t {
    UnsupportedSchema,
    InvalidProjectFile,
    UnknownTrack,
    UnknownMedia,
    UnknownClip,
    DuplicateClip,
    UnknownMarker,
    Overlap,
    TrackKindMismatch,
    MediaInUse,
    SourceOutOfBounds,
    InvalidTimeRange,
    InvalidTransform,
    InvalidParameter,
    RateMismatch,
    TimeOverflow,
    SlotMediaMismatch,
    SlotTooShort,
    SlotRetimed,
    PickCountMismatch
  };

  template <typename V>
    requires std::is_constructible_v<Variant, V&&>
  ModelError(V&& v) : value_(std::forward<V>(v)) {}  // NOLINT: implicit from any variant

  // A TimeError keeps its meaning: rate mismatch and overflow.
  ModelError(const core::TimeError& e);  // NOLINT: implicit conversion is the point

  static ModelError invalid_parameter(std::string message) { return model_error::InvalidParameter{std::move(message)}; }
  static ModelError invalid_transform(std::string message) { return model_error::InvalidTransform{std::move(message)}; }
  static ModelError invalid_time_range() { return model_error::InvalidTimeRange{}; }
  static ModelError time_overflow() { return model_error::TimeOverflow{}; }
  static ModelError rate_mismatch(core::Rational expected, core::Rational got) {
    return model_error::RateMismatch{expected, got};
  }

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

  // The display line, e.g. "invalid parameter: speed must be positive".
  [[nodiscard]] std::string message() const;

  friend bool operator==(const ModelError& a, const ModelError& b) {
    return a.message() == b.message() && a.kind() == b.kind();
  }

 private:
  Variant value_;
};

}  // namespace velmora::models

template <>
struct fmt::formatter<velmora::models::ModelError> : fmt::formatter<std::string_view> {
  auto format(const velmora::models::ModelError& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
