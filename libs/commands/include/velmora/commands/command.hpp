#pragma once
// Everything that can be asked of the edit engine, as plain values: undoable
// edits of the document (`EditCommand`) and operations on the project as a
// whole (`ProjectCommand`). Built by the preview worker and by the assistant,
// consumed by `Engine::apply`.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "velmora/commands/template_meta.hpp"
#include "velmora/core/time.hpp"
#include "velmora/models/animation.hpp"
#include "velmora/models/canvas.hpp"
#include "velmora/models/chroma.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/clip_param.hpp"
#include "velmora/models/easing.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/kinds.hpp"
#include "velmora/models/look.hpp"
#include "velmora/models/marker.hpp"
#include "velmora/models/mask.hpp"
#include "velmora/models/motion_blur.hpp"
#include "velmora/models/param.hpp"
#include "velmora/models/param_keyframe.hpp"
#include "velmora/models/presets.hpp"
#include "velmora/models/styles.hpp"
#include "velmora/models/template_marks.hpp"
#include "velmora/models/track.hpp"
#include "velmora/models/transform.hpp"
#include "velmora/models/values.hpp"

namespace velmora::commands {

using core::Rational;
using core::RationalTime;
using core::TimeRange;
using models::ClipId;
using models::MarkerId;
using models::MediaId;
using models::TrackId;

// How the engine takes a command (the second column of the command lists).
enum class Handling : std::uint8_t {
  Handled,
  Structural,  // handled inside the guard that keeps transitions between clips that still meet
  Refused,     // refused without being read
};

namespace detail {

// The command lists expand to ", A, B, ..." after a placeholder first type.
struct ListStart {};
template <class Variant>
struct DropFirst;
template <class First, class... Rest>
struct DropFirst<std::variant<First, Rest...>> {
  using type = std::variant<Rest...>;
};

template <class T, class Variant>
struct IndexOf;
template <class T, class... Ts>
struct IndexOf<T, std::variant<Ts...>> {
  static constexpr std::size_t value = [] {
    constexpr std::array<bool, sizeof...(Ts)> same{std::is_same_v<T, Ts>...};
    std::size_t i = 0;
    while (i < same.size() && !same[i]) ++i;
    return i;
  }();
  static_assert(value < sizeof...(Ts), "not a command of this list");
};

}  // namespace detail

// One undoable edit. Times are on the timeline's rate unless a field says
// otherwise. The variants are numbered 0 to 63 in the order of
// edit_commands.def, which lists each with how the engine takes it.
struct EditCommand {
  struct AddTrack {
    models::TrackKind kind = models::TrackKind::Video;
    std::string name;
    std::optional<std::uint64_t> position;  // in the display order, 0 the bottom
    bool pinned = false;
  };
  struct AddClip {
    TrackId track;
    MediaId media;
    TimeRange source;  // in the media's own ticks
    RationalTime start;
  };
  struct ExtractAudio {
    ClipId clip;
    std::optional<TrackId> track;
  };
  struct DuplicateClip {
    ClipId clip;
    TrackId to_track;
    RationalTime start;
  };
  struct FreezeFrame {
    ClipId clip;
    RationalTime at;
    RationalTime duration;
  };
  struct AddGenerated {
    TrackId track;
    models::Generator generator;
    TimeRange range;
  };
  struct SetGenerator {
    ClipId clip;
    models::Generator generator;
  };
  struct SetClipMedia {
    ClipId clip;
    MediaId media;
    TimeRange source;
  };
  struct SetReplaceable {
    ClipId clip;
    std::optional<models::Replaceable> slot;
  };
  struct SetTextEditable {
    ClipId clip;
    bool editable = false;
  };
  struct SetClipTransform {
    ClipId clip;
    models::ClipTransform transform;
    std::optional<RationalTime> at;
  };
  struct SetParamKeyframe {
    ClipId clip;
    models::ClipParam param;
    RationalTime at;
    models::ParamValue value;
    models::Easing easing;
    std::optional<models::SpatialTangents> tangents;
  };
  struct RemoveParamKeyframe {
    ClipId clip;
    models::ClipParam param;
    RationalTime at;
  };
  struct SetParamConstant {
    ClipId clip;
    models::ClipParam param;
    models::ParamValue value;
  };
  struct ApplyEasingPreset {
    ClipId clip;
    models::ClipParam param;
    RationalTime at;
    models::PiecewiseEasingPreset preset = models::PiecewiseEasingPreset::BounceOut;
  };
  struct SetClipSpeed {
    ClipId clip;
    Rational speed;
    bool reversed = false;
  };
  struct SetSpeedCurve {
    ClipId clip;
    std::optional<models::Param<float>> curve;
  };
  struct SetClipPitch {
    ClipId clip;
    bool preserve_pitch = false;
  };
  struct SetClipCrop {
    ClipId clip;
    models::CropRect rect;
    bool flip_h = false;
    bool flip_v = false;
    std::optional<RationalTime> at;
  };
  struct SetClipAudio {
    ClipId clip;
    std::optional<float> volume;
    RationalTime fade_in;
    RationalTime fade_out;
  };
  struct SetDenoise {
    ClipId clip;
    bool denoise = false;
  };
  struct SetClipMask {
    ClipId clip;
    std::optional<models::Mask> mask;
  };
  struct SetClipBlendMode {
    ClipId clip;
    models::BlendMode mode = models::BlendMode::Normal;
  };
  struct SetMotionBlur {
    ClipId clip;
    models::MotionBlur motion_blur;
  };
  struct SetClipLayerStyles {
    ClipId clip;
    models::LayerStyles styles;
  };
  struct SetClipChroma {
    ClipId clip;
    std::optional<models::ChromaKey> chroma;
  };
  struct SetClipStabilize {
    ClipId clip;
    std::optional<models::StabilizeLevel> level;
  };
  struct SetClipFilter {
    ClipId clip;
    std::optional<models::Filter> filter;
  };
  struct SetClipLut {
    ClipId clip;
    std::optional<models::Lut> lut;
  };
  struct SetClipAdjustments {
    ClipId clip;
    models::ColorAdjustments adjust;
  };
  struct SetClipAnimation {
    ClipId clip;
    models::AnimationKind slot = models::AnimationKind::In;  // entrance, exit or whole clip
    std::optional<models::AnimationRef> animation;
  };
  struct SetAudioRole {
    ClipId clip;
    std::optional<models::AudioRole> role;
  };
  struct AddEffect {
    ClipId clip;
    std::string effect_id;
  };
  struct RemoveEffect {
    ClipId clip;
    std::uint32_t index = 0;
  };
  struct MoveEffect {
    ClipId clip;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
  };
  struct SetEffectParam {
    ClipId clip;
    std::uint32_t index = 0;  // position in the clip's effect stack
    std::uint32_t param = 0;  // position in the effect's parameter list
    float value = 0.0F;
  };
  struct AddTransition {
    ClipId clip;  // the clip left of the cut
    std::string transition_id;
  };
  struct RemoveTransition {
    ClipId clip;
  };
  struct SetTransition {
    ClipId clip;
    std::int64_t duration = 0;  // ticks
  };
  struct SplitClip {
    ClipId clip;
    RationalTime at;
  };
  struct TrimClip {
    ClipId clip;
    TimeRange range;
  };
  struct MoveClip {
    ClipId clip;
    TrackId to_track;
    RationalTime start;
  };
  struct RemoveClip {
    ClipId clip;
  };
  struct RemoveTrack {
    TrackId track;
  };
  struct MoveTrack {
    TrackId track;
    std::uint64_t to = 0;  // position in the display order
  };
  struct SetTrackName {
    TrackId track;
    std::string name;
  };
  struct SetTrackEnabled {
    TrackId track;
    bool enabled = true;
  };
  struct SetTrackMuted {
    TrackId track;
    bool muted = false;
  };
  struct SetTrackLocked {
    TrackId track;
    bool locked = false;
  };
  struct SetTrackDuckSource {
    TrackId track;
    bool duck_source = false;
  };
  struct RippleDelete {
    ClipId clip;
  };
  struct ShiftClips {
    TrackId track;
    RationalTime from;
    RationalTime delta;
  };
  // Each listed clip of the track by its own delta, checked as a whole.
  struct ShiftClipsBy {
    TrackId track;
    std::vector<models::ClipShift> shifts;
  };
  struct RippleInsert {
    TrackId track;
    MediaId media;
    TimeRange source;
    RationalTime at;
  };
  struct LinkClips {
    std::vector<ClipId> clips;
  };
  struct UnlinkClips {
    std::vector<ClipId> clips;
  };
  // Lowers music under voice. The four numbers are the ducking curve's
  // parameters as the requester fixes them.
  struct DuckAudio {
    std::vector<ClipId> voice;
    std::vector<ClipId> music;
    std::array<float, 4> params{};
  };
  struct DetectBeats {
    ClipId clip;
  };
  struct ClearBeats {
    ClipId clip;
  };
  struct AddMarker {
    RationalTime at;
    std::string name;
    std::optional<models::MarkerColor> color;  // absent: the next palette colour
  };
  struct RemoveMarker {
    MarkerId marker;
  };
  // Complete values: a caller changing only some fills in the others.
  struct SetMarker {
    MarkerId marker;
    RationalTime at;
    std::string name;
    models::MarkerColor color = models::MarkerColor::Teal;
  };
  struct SetProjectName {
    std::string name;
  };
  struct SetCanvas {
    models::CanvasAspect aspect = models::CanvasAspect::Auto;
    std::array<std::uint8_t, 3> background{0, 0, 0};  // red, green, blue
  };

  // The alternatives in the order of edit_commands.def.
  using Variant = detail::DropFirst<std::variant<detail::ListStart
#define VELMORA_EDIT_COMMAND(Name, How) , Name
#include "velmora/commands/edit_commands.def"
#undef VELMORA_EDIT_COMMAND
                                                 >>::type;
  static constexpr std::size_t kVariantCount = std::variant_size_v<Variant>;
  static constexpr std::array<Handling, kVariantCount> kHandling{
#define VELMORA_EDIT_COMMAND(Name, How) Handling::How,
#include "velmora/commands/edit_commands.def"
#undef VELMORA_EDIT_COMMAND
  };
  // How the engine takes the alternative `V`.
  template <typename V>
  static constexpr Handling handling_of() {
    return kHandling[detail::IndexOf<V, Variant>::value];
  }

  Variant value;

  template <typename V>
    requires(!std::is_same_v<std::remove_cvref_t<V>, EditCommand> && std::is_constructible_v<Variant, V &&>)
  EditCommand(V&& v) : value(std::forward<V>(v)) {}  // NOLINT: implicit from any variant

  // The variant's number, 0 to 63.
  [[nodiscard]] std::size_t index() const { return value.index(); }
  // The variant's name, e.g. "AddTrack".
  [[nodiscard]] std::string_view name() const { return variant_name(value.index()); }
  [[nodiscard]] static std::string_view variant_name(std::size_t index);

  template <typename V>
  [[nodiscard]] const V* get_if() const {
    return std::get_if<V>(&value);
  }
  template <typename V>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<V>(value);
  }
};

// What a template slot is filled with.
struct TemplatePick {
  std::optional<RationalTime> source_in;  // where the picked media starts, at its own rate
  std::filesystem::path path;

  friend bool operator==(const TemplatePick&, const TemplatePick&) = default;
};

// Operations on the project as a whole or on its media table, numbered in
// the order of project_commands.def.
struct ProjectCommand {
  struct Import {
    std::filesystem::path path;
  };
  struct RemoveMedia {
    MediaId media;
  };
  struct Save {
    std::filesystem::path path;
  };
  struct Open {
    std::filesystem::path path;
  };
  struct Load {
    std::filesystem::path path;
  };
  struct Relink {
    MediaId media;
    std::filesystem::path path;
  };
  struct Export {
    std::filesystem::path path;  // the output file
  };
  struct SaveTemplate {
    std::filesystem::path path;
    TemplateMeta meta;
  };
  struct ApplyTemplate {
    std::filesystem::path path;
    std::vector<TemplatePick> picks;  // one per fill slot, in slot order
  };

  // The alternatives in the order of project_commands.def.
  using Variant = detail::DropFirst<std::variant<detail::ListStart
#define VELMORA_PROJECT_COMMAND(Name, How) , Name
#include "velmora/commands/project_commands.def"
#undef VELMORA_PROJECT_COMMAND
                                                 >>::type;
  static constexpr std::size_t kVariantCount = std::variant_size_v<Variant>;
  static constexpr std::array<Handling, kVariantCount> kHandling{
#define VELMORA_PROJECT_COMMAND(Name, How) Handling::How,
#include "velmora/commands/project_commands.def"
#undef VELMORA_PROJECT_COMMAND
  };
  template <typename V>
  static constexpr Handling handling_of() {
    return kHandling[detail::IndexOf<V, Variant>::value];
  }

  Variant value;

  template <typename V>
    requires(!std::is_same_v<std::remove_cvref_t<V>, ProjectCommand> && std::is_constructible_v<Variant, V &&>)
  ProjectCommand(V&& v) : value(std::forward<V>(v)) {}  // NOLINT: implicit from any variant

  [[nodiscard]] std::size_t index() const { return value.index(); }
  [[nodiscard]] std::string_view name() const { return variant_name(value.index()); }
  [[nodiscard]] static std::string_view variant_name(std::size_t index);

  template <typename V>
  [[nodiscard]] const V* get_if() const {
    return std::get_if<V>(&value);
  }
  template <typename V>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<V>(value);
  }
};

// One request to the engine.
struct Command {
  using Variant = std::variant<EditCommand, ProjectCommand>;

  Variant value;

  Command(EditCommand edit) : value(std::move(edit)) {}           // NOLINT: implicit
  Command(ProjectCommand project) : value(std::move(project)) {}  // NOLINT: implicit
  // Straight from a variant of either kind.
  template <typename V>
    requires(std::is_constructible_v<EditCommand::Variant, V &&> &&
             !std::is_same_v<std::remove_cvref_t<V>, EditCommand>)
  Command(V&& v) : value(EditCommand(std::forward<V>(v))) {}  // NOLINT: implicit
  template <typename V>
    requires(std::is_constructible_v<ProjectCommand::Variant, V &&> &&
             !std::is_same_v<std::remove_cvref_t<V>, ProjectCommand>)
  Command(V&& v) : value(ProjectCommand(std::forward<V>(v))) {}  // NOLINT: implicit

  [[nodiscard]] const EditCommand* edit() const { return std::get_if<EditCommand>(&value); }
  [[nodiscard]] EditCommand* edit() { return std::get_if<EditCommand>(&value); }
  [[nodiscard]] const ProjectCommand* project() const { return std::get_if<ProjectCommand>(&value); }
  [[nodiscard]] ProjectCommand* project() { return std::get_if<ProjectCommand>(&value); }
};

}  // namespace velmora::commands
