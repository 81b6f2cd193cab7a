#pragma once
// What a successful command reports: the edit's outcome with the identifier
// it concerns, and the engine-level outcome of every command.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "velmora/models/ids.hpp"

namespace velmora::commands {

namespace detail {
template <class T, class Variant>
struct IsAlternative : std::false_type {};
template <class T, class... Ts>
struct IsAlternative<T, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {};
}  // namespace detail

struct EditOutcome {
  struct Created {
    models::ClipId clip;
    friend bool operator==(const Created&, const Created&) = default;
  };
  struct CreatedTrack {
    models::TrackId track;
    friend bool operator==(const CreatedTrack&, const CreatedTrack&) = default;
  };
  struct Updated {
    models::ClipId clip;
    friend bool operator==(const Updated&, const Updated&) = default;
  };
  struct Removed {
    models::ClipId clip;
    friend bool operator==(const Removed&, const Removed&) = default;
  };
  struct RemovedTrack {
    models::TrackId track;
    friend bool operator==(const RemovedTrack&, const RemovedTrack&) = default;
  };
  struct ShiftedTrack {
    models::TrackId track;
    friend bool operator==(const ShiftedTrack&, const ShiftedTrack&) = default;
  };
  struct UpdatedTrack {
    models::TrackId track;
    friend bool operator==(const UpdatedTrack&, const UpdatedTrack&) = default;
  };
  struct CreatedMarker {
    models::MarkerId marker;
    friend bool operator==(const CreatedMarker&, const CreatedMarker&) = default;
  };
  struct UpdatedMarker {
    models::MarkerId marker;
    friend bool operator==(const UpdatedMarker&, const UpdatedMarker&) = default;
  };
  struct RemovedMarker {
    models::MarkerId marker;
    friend bool operator==(const RemovedMarker&, const RemovedMarker&) = default;
  };
  struct UpdatedCanvas {
    friend bool operator==(const UpdatedCanvas&, const UpdatedCanvas&) = default;
  };
  struct UpdatedProject {
    friend bool operator==(const UpdatedProject&, const UpdatedProject&) = default;
  };

  using Variant = std::variant<Created, CreatedTrack, Updated, Removed, RemovedTrack, ShiftedTrack, UpdatedTrack,
                               CreatedMarker, UpdatedMarker, RemovedMarker, UpdatedCanvas, UpdatedProject>;

  Variant value;

  template <typename V>
  static constexpr bool is_alternative = detail::IsAlternative<std::remove_cvref_t<V>, Variant>::value;

  template <typename V>
    requires(is_alternative<V>)
  EditOutcome(V&& v) : value(std::forward<V>(v)) {}  // NOLINT: implicit from any variant

  template <typename V>
  [[nodiscard]] const V* get_if() const {
    return std::get_if<V>(&value);
  }
  template <typename V>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<V>(value);
  }

  // "Created(ClipId(5))", "UpdatedCanvas".
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const EditOutcome&, const EditOutcome&) = default;
};

struct ApplyOutcome {
  struct Imported {
    models::MediaId media;
    friend bool operator==(const Imported&, const Imported&) = default;
  };
  struct RemovedMedia {
    models::MediaId media;
    friend bool operator==(const RemovedMedia&, const RemovedMedia&) = default;
  };
  struct Saved {
    friend bool operator==(const Saved&, const Saved&) = default;
  };
  struct Opened {
    friend bool operator==(const Opened&, const Opened&) = default;
  };
  struct Loaded {
    friend bool operator==(const Loaded&, const Loaded&) = default;
  };
  struct Relinked {
    models::MediaId media;
    friend bool operator==(const Relinked&, const Relinked&) = default;
  };
  struct Exported {
    std::uint64_t frames = 0;  // frames written
    bool audio = false;        // the file carries the project's sound (false when it has none)
    friend bool operator==(const Exported&, const Exported&) = default;
  };
  struct SavedTemplate {
    friend bool operator==(const SavedTemplate&, const SavedTemplate&) = default;
  };
  struct AppliedTemplate {
    friend bool operator==(const AppliedTemplate&, const AppliedTemplate&) = default;
  };
  struct Edited {
    EditOutcome outcome;
    friend bool operator==(const Edited&, const Edited&) = default;
  };

  using Variant = std::variant<Imported, RemovedMedia, Saved, Opened, Loaded, Relinked, Exported, SavedTemplate,
                               AppliedTemplate, Edited>;

  Variant value;

  template <typename V>
  static constexpr bool is_alternative = detail::IsAlternative<std::remove_cvref_t<V>, Variant>::value;

  template <typename V>
    requires(is_alternative<V>)
  ApplyOutcome(V&& v) : value(std::forward<V>(v)) {}  // NOLINT: implicit from any variant
  // An edit's outcome is the engine's `Edited` outcome.
  ApplyOutcome(EditOutcome edit) : value(Edited{std::move(edit)}) {}  // NOLINT: implicit
  template <typename V>
    requires(EditOutcome::is_alternative<V>)
  ApplyOutcome(V&& v) : value(Edited{EditOutcome(std::forward<V>(v))}) {}  // NOLINT: implicit

  template <typename V>
  [[nodiscard]] const V* get_if() const {
    return std::get_if<V>(&value);
  }
  template <typename V>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<V>(value);
  }
  // The edit's outcome when this is `Edited`, else nullptr.
  [[nodiscard]] const EditOutcome* edited() const {
    const Edited* e = get_if<Edited>();
    return e != nullptr ? &e->outcome : nullptr;
  }

  // "Imported { media: MediaId(3) }", "Saved", "Edited(CreatedTrack(TrackId(2)))".
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const ApplyOutcome&, const ApplyOutcome&) = default;
};

}  // namespace velmora::commands
