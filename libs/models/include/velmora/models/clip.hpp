#pragma once
// A clip: one item on a track. What it shows or plays, where it lies on the
// timeline, and every per-clip setting, with the values derived from it
// (freeze frame, audio companion, beats on the timeline, animation ticks,
// audio gain) and its retiming.
//
// Three tick units meet here. Timeline ticks place the clip (`timeline`).
// Clip-relative ticks count from the clip's first frame and are the keyframe
// ticks of every parameter it holds, except `speed_curve`, whose ticks are
// per-mille of the clip's length. Source ticks, at the media's own rate,
// count the `source` range of a media clip and its `beats`.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "velmora/core/time.hpp"
#include "velmora/models/animation.hpp"
#include "velmora/models/chroma.hpp"
#include "velmora/models/effects.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/kinds.hpp"
#include "velmora/models/look.hpp"
#include "velmora/models/mask.hpp"
#include "velmora/models/motion_blur.hpp"
#include "velmora/models/param.hpp"
#include "velmora/models/styles.hpp"
#include "velmora/models/template_marks.hpp"
#include "velmora/models/transform.hpp"
#include "velmora/models/values.hpp"

namespace velmora::models {

// What a clip on an audio lane is.
enum class AudioRole : std::uint8_t { Music, Sfx, Voiceover, Extracted };

// The stored form, e.g. "voiceover".
std::string_view audio_role_id(AudioRole role);
// The variant name, e.g. "Voiceover".
std::string_view debug_name(AudioRole role);
// The role whose id equals `id` byte for byte.
std::optional<AudioRole> audio_role_from_id(std::string_view id);

// Stabilization strength presets. The model only records the choice.
enum class StabilizeLevel : std::uint8_t { Recommended, Smooth, MaxSmooth };

// The stored form, e.g. "max_smooth".
std::string_view stabilize_level_id(StabilizeLevel level);
// The variant name, e.g. "MaxSmooth".
std::string_view debug_name(StabilizeLevel level);
std::optional<StabilizeLevel> stabilize_level_from_id(std::string_view id);

// What a clip shows or plays: part of a media file, or generated content.
struct ClipSource {
  struct Media {
    MediaId media;
    core::TimeRange source;  // the part of the file used, at the media's own rate
    friend bool operator==(const Media&, const Media&) = default;
  };
  struct Generated {
    Generator generator;
    friend bool operator==(const Generated&, const Generated&) = default;
  };
  using Variant = std::variant<Media, Generated>;

  Variant value;

  template <typename V>
    requires(!std::is_same_v<std::remove_cvref_t<V>, ClipSource> && std::is_constructible_v<Variant, V &&>)
  ClipSource(V&& v) : value(std::forward<V>(v)) {}  // NOLINT: implicit from either variant

  [[nodiscard]] bool is_media() const { return std::holds_alternative<Media>(value); }
  [[nodiscard]] const Media* media() const { return std::get_if<Media>(&value); }
  [[nodiscard]] Media* media() { return std::get_if<Media>(&value); }
  // The generator of generated content, or nullptr.
  [[nodiscard]] const Generator* generator() const {
    const Generated* g = std::get_if<Generated>(&value);
    return g != nullptr ? &g->generator : nullptr;
  }
  [[nodiscard]] Generator* generator() {
    Generated* g = std::get_if<Generated>(&value);
    return g != nullptr ? &g->generator : nullptr;
  }

  friend bool operator==(const ClipSource&, const ClipSource&) = default;
};

// Whether a track of kind `track` may hold a clip with this content: Video and
// Audio tracks take media, the other kinds the generators they are made for.
bool accepts_content(TrackKind track, const ClipSource& content);

// A clip's linear volume lies in 0..=kMaxVolume.
inline constexpr float kMaxVolume = 10.0F;

// A plain value: copying duplicates everything it holds, the id included.
// Changes inside a project go through the project's edits, which keep its
// invariants (only media clips are retimed or carry audio settings, a frozen
// clip is never retimed, fades lie within the clip, ...).
struct Clip {
  ClipId id;
  ClipSource content;
  core::TimeRange timeline;  // timeline ticks; the clip covers [start, start + duration)
  bool freeze_frame = false;
  std::optional<LinkId> link;  // clips sharing a link are edited together
  AnimatedTransform transform;
  BlendMode blend_mode = BlendMode::Normal;
  MotionBlur motion_blur;
  LayerStyles styles;
  core::Rational speed{1, 1};  // source ticks per timeline tick
  bool reversed = false;
  Param<float> speed_curve = Param<float>::constant(1.0F);  // ticks per-mille of the clip
  bool preserve_pitch = true;
  Param<float> volume = Param<float>::constant(1.0F);  // linear gain, 0..=10
  Param<float> pan = Param<float>::constant(0.0F);     // -1 left ..= 1 right
  std::int64_t fade_in = 0;                            // timeline ticks
  std::int64_t fade_out = 0;                           // timeline ticks
  bool denoise = false;
  Param<CropRect> crop = Param<CropRect>::constant(CropRect{0.0F, 0.0F, 1.0F, 1.0F});
  bool flip_h = false;
  bool flip_v = false;
  std::vector<EffectInstance> effects;  // applied in order
  std::vector<std::int64_t> beats;      // source ticks
  std::optional<Mask> mask;
  std::optional<ChromaKey> chroma_key;
  std::optional<StabilizeLevel> stabilize;
  std::optional<Filter> filter;
  std::optional<Lut> lut;
  ColorAdjustments adjust;
  std::optional<AnimationRef> animation_in;
  std::optional<AnimationRef> animation_out;
  std::optional<AnimationRef> animation_combo;
  std::optional<AudioRole> audio_role;
  std::optional<Replaceable> replaceable;
  bool text_editable = false;

  // Every other field at its default. The id is taken as given, e.g. as read
  // from a project file.
  Clip(ClipId clip_id, ClipSource clip_content, core::TimeRange clip_timeline)
      : id(clip_id), content(std::move(clip_content)), timeline(clip_timeline) {}

  // A new clip with a fresh id playing `source` of `media`. Fails only when
  // the clip id counter is exhausted.
  static std::expected<Clip, ModelError> new_media(MediaId media, core::TimeRange source, core::TimeRange timeline);
  // A new clip with a fresh id showing `generator`.
  static std::expected<Clip, ModelError> new_generated(Generator generator, core::TimeRange timeline);

  [[nodiscard]] bool is_media() const { return content.is_media(); }

  // A new clip holding the source frame at `at` over `range`: the transform,
  // the crop and the effects' scalar parameters are frozen at the start of
  // `range`, retiming, audio, beats, animations and template marks are reset,
  // and the look (blend, blur, styles, flips, mask, key, filter, LUT,
  // adjustments) is kept with its keyframes. `at` is a source time, usually
  // source_time_at of the playhead.
  [[nodiscard]] std::expected<Clip, ModelError> frozen_frame(core::RationalTime at, core::TimeRange range) const;

  // The audio-only clip made when audio is extracted: same media, source
  // range and placement, the retiming and audio settings copied, everything
  // else at its default. The caller links the two clips.
  [[nodiscard]] std::expected<Clip, ModelError> extracted_audio_companion() const;

  // The beats inside the source range as timeline ticks, ascending. Beats
  // outside the range are dropped; a reversed clip maps them back to front.
  [[nodiscard]] std::vector<std::int64_t> beat_timeline_ticks() const;

  // Adds `delta` to every clip-relative keyframe tick: the transform, volume,
  // pan, crop, effects, generator, adjustments, filter and LUT intensities,
  // mask, chroma key and layer styles. Speed-curve ticks are per-mille and
  // stay. On overflow it fails with TimeOverflow and nothing moves.
  std::expected<void, ModelError> shift_timeline_params(std::int64_t delta);

  // The clip-relative tick of timeline tick `t`, clamped to the clip's
  // frames (0 for a clip without any).
  [[nodiscard]] std::int64_t animation_tick(std::int64_t t) const;
  [[nodiscard]] double animation_tick_f(double t) const;

  // The source time shown at timeline time `time`, or nothing outside the
  // clip or for generated content. `time` must be at the clip's timeline rate.
  [[nodiscard]] std::expected<std::optional<core::RationalTime>, ModelError> source_time_at(
      core::RationalTime time) const;

  // The speed ramp's mean speed factor: 1 for the default curve.
  [[nodiscard]] double speed_curve_average() const;

  friend bool operator==(const Clip&, const Clip&) = default;
};

// The gain at position `t` of a clip `duration` long: `volume` there (kept
// to 0..=kMaxVolume), faded in over the first `fade_in` and out over the last
// `fade_out` positions (both fades multiply where they overlap). All in one
// unit, e.g. ticks or samples.
float audio_gain_at(std::int64_t t, std::int64_t duration, const Param<float>& volume, std::int64_t fade_in,
                    std::int64_t fade_out);

// Finite and within -1..=1.
std::expected<void, ModelError> validate_pan(float value);
// Finite and within 0..=10.
std::expected<void, ModelError> validate_volume(float value);

}  // namespace velmora::models
