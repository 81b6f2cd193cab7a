#pragma once
// The project document: identity, name, metadata, the media table and the
// timeline. One owner at a time and no locks; other threads work on copies,
// and copying is deep and keeps every identifier.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "velmora/core/time.hpp"
#include "velmora/models/capabilities.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/media.hpp"
#include "velmora/models/schema.hpp"
#include "velmora/models/timeline.hpp"

#include "velmora/models/metadata.hpp"

namespace velmora::models {

class Project : public CapabilityContext {
 public:
  ProjectSchema schema;
  ProjectId id;
  std::string name;
  ProjectMetadata metadata;
  std::unordered_map<MediaId, MediaSource> media;  // the media table
  Timeline timeline;

  Project() = default;

  // An empty project with the current schema and a fresh id. Fails only when
  // the project id counter is exhausted.
  static std::expected<Project, ModelError> create(std::string name, core::Rational frame_rate);

  // ---- media table ----
  // Stores the record under its own id, replacing any record there. Callers
  // look for the file with find_media_by_path first.
  MediaId add_media(MediaSource source);
  [[nodiscard]] const MediaSource* media_source(MediaId id) const;
  // For relinking in place; the id must stay as it is.
  [[nodiscard]] MediaSource* media_source_mut(MediaId id);
  // Every (id, record) pair, unordered.
  [[nodiscard]] const std::unordered_map<MediaId, MediaSource>& media_iter() const { return media; }
  // The first record whose path names the same file (paths_refer_to_same_file).
  [[nodiscard]] std::optional<MediaId> find_media_by_path(std::string_view path) const;
  // MediaInUse while any clip plays it (tested first, even for an unknown
  // id), else UnknownMedia when absent; returns the record for undo.
  std::expected<MediaSource, ModelError> remove_media(MediaId id);

  // ---- what clip capabilities read ----
  [[nodiscard]] std::optional<MediaFacts> media_facts(MediaId id) const override;
  [[nodiscard]] bool detached_to_audio_lane(ClipId clip) const override;
  // The capability flags of a clip on the timeline, or nothing when absent.
  [[nodiscard]] std::optional<ClipCapabilities> capabilities_of(ClipId clip) const;

  // ---- clip placement edits ----
  // (placement, duplicate, move, remove, shift, ripple; project_placement.cpp)
  // Every refusal comes before the first change and leaves the document as
  // it was. Nothing here moves linked clips, markers or transitions.

  // The clip through the clip index, or nullptr.
  [[nodiscard]] const Clip* clip(ClipId clip) const;

  // A new media clip with default settings playing `source` of `media` from
  // `start`, its length the source's converted to the timeline rate (at least
  // one tick). Checks in order: UnknownMedia; RateMismatch of the source
  // (expected: the media's rate), then of `start` (expected: the timeline's);
  // InvalidTimeRange for a negative start or a source duration <= 0;
  // SourceOutOfBounds (no upper bound for an image); then those of
  // Timeline::add_clip.
  std::expected<ClipId, ModelError> add_clip(TrackId track, MediaId media, core::TimeRange source,
                                             core::RationalTime start);

  // Takes the clip off the timeline and returns it; nothing when absent.
  std::optional<Clip> remove_clip(ClipId clip);

  // Puts the clip at `start` on `track` (its own or another), keeping its
  // length. RateMismatch, InvalidTimeRange (negative start), UnknownClip,
  // UnknownTrack, TrackKindMismatch, then Overlap on the target.
  std::expected<void, ModelError> move_clip(ClipId clip, TrackId track, core::RationalTime start);

  // Moves every clip of `track` starting at or after `at` by `delta`, and
  // returns where the first of them now starts (nothing when none moves).
  // Never moves a clip below 0 (InvalidTimeRange) or a clip back onto the
  // clips before `at` (Overlap). Every moved clip is checked before any moves.
  std::expected<std::optional<core::RationalTime>, ModelError> shift_clips(TrackId track, core::RationalTime at,
                                                                           core::RationalTime delta);

  // Moves each listed clip of `track` by its own delta, all in one step; the
  // other clips stay. Refuses, before any change: UnknownTrack; an empty list
  // (InvalidTimeRange); RateMismatch of a delta or a listed clip's start
  // (expected: the timeline's); UnknownClip for a clip not on `track`;
  // InvalidParameter for a clip listed twice; InvalidTimeRange for a start
  // below 0; TimeOverflow; Overlap when the track's clips would then overlap.
  // Sorts the track's clips once, whatever the number of shifts.
  std::expected<void, ModelError> shift_clips_by(TrackId track, std::span<const ClipShift> shifts);

  // Removes the clip and pulls every later clip of its track earlier by its
  // duration. Every clip to move is checked first, so a refusal loses
  // nothing. Returns the removed clip.
  std::expected<Clip, ModelError> ripple_delete(ClipId clip);

  // A full copy of the clip with a new id and no link at `start` on `track`.
  // Checks as move_clip, the clip itself counting as an obstacle.
  std::expected<ClipId, ModelError> duplicate_clip(ClipId clip, TrackId track, core::RationalTime start);

  // Points a clip of a Video or Audio track at `source` of `media`; its
  // placement and settings stay. A freeze frame is refused.
  std::expected<void, ModelError> set_clip_media(ClipId clip, MediaId media, core::TimeRange source);

  // ---- split and trim ----
  // (project_split.cpp)

  // Cuts the clip at `at`, strictly inside it: the clip keeps the part before
  // the cut and a new clip, returned, takes the part after, so the timeline
  // plays as before. Cuts that would change how the clip renders (inside a
  // fade, off an animation's timing, through an animated sticker or Lottie)
  // are refused, as is a cut between two ticks showing the same source frame.
  std::expected<ClipId, ModelError> split_clip(ClipId clip, core::RationalTime at);

  // Gives the clip a new timeline range; a media clip's source range follows
  // so that the frames under the kept part stay where they were. Keyframes,
  // fades and animations are left as they are.
  std::expected<void, ModelError> trim_clip(ClipId clip, core::TimeRange range);

  // Refuses a cut `left` ticks into the clip (`right` ticks remaining) that
  // would change how it renders, at the timeline rate num/den.
  static std::expected<void, ModelError> validate_split_render_continuity(const Clip& clip, std::int64_t left,
                                                                          std::int64_t right, std::int32_t rate_num,
                                                                          std::int32_t rate_den);

  // ---- retiming ----
  // (project_retiming.cpp)
  // A media clip's constant speed and direction. Its source range and start
  // stay; its length becomes what that range needs at the new speed (with the
  // current speed ramp), refused when it would run into the next clip.
  std::expected<void, ModelError> set_clip_speed(ClipId clip, std::int32_t num, std::int32_t den, bool reversed);
  // A media clip's speed ramp (ticks per mille of the clip), or none for no
  // ramp; the curve is checked before the clip is looked up. The length is
  // recomputed as set_clip_speed does.
  std::expected<void, ModelError> set_clip_speed_curve(ClipId clip, std::optional<Param<float>> curve);

  // ---- transitions on the timeline ----
  // (project_transitions.cpp; the engine keeps, prunes and restores them
  // around structural edits)

  // A catalogue transition of 24 ticks on the cut after `left`, replacing the
  // one already there. Only Video, Text and Sticker lanes carry transitions.
  std::expected<void, ModelError> add_transition(ClipId left, std::string_view transition_id);
  std::expected<void, ModelError> remove_transition(ClipId left);
  // Durations below 1 become 1; no upper bound.
  std::expected<void, ModelError> set_transition_duration(ClipId left, std::int64_t duration);

  // ---- generated clips ----
  // (project_generated.cpp)
  // A new clip showing `generator` over `range` (timeline rate, positive
  // length, not before 0) on a track whose kind takes that generator. Presets
  // are resolved and the generator checked before the clip exists.
  std::expected<ClipId, ModelError> add_generated(TrackId track, Generator generator, core::TimeRange range);
  // Replaces a generated clip's generator with one its track takes; every
  // other setting of the clip stays. Media clips cannot become generated.
  std::expected<void, ModelError> set_generator(ClipId clip, Generator generator);

  // ---- template slot marks ----
  // (project_slots.cpp)
  // Marks a media clip as a template fill slot (audio-only slots on Audio
  // tracks, the others on Video tracks), or clears its mark with none.
  std::expected<void, ModelError> set_replaceable(ClipId clip, std::optional<Replaceable> slot);
  // Whether a template's user may edit this text clip's words.
  std::expected<void, ModelError> set_text_editable(ClipId clip, bool editable);

  // ---- clip look settings ----
  // (project_look.cpp)
  // Each replaces one look record of a clip whole; none clears an optional
  // one. A visual target is a clip on any track but an Audio track; mask,
  // stabilization and chroma key also need a media-backed clip. The record
  // is checked before the clip, except where noted. A refusal changes
  // nothing.

  // The animation slot of a clip, in the order of AnimationKind.
  enum class AnimationSlot : std::uint8_t { In, Out, Combo };

  // A visual target whose content is media; otherwise
  // "{what} requires a media-backed clip".
  [[nodiscard]] std::expected<void, ModelError> require_visual_media(ClipId clip, std::string_view what) const;
  // With `at` on a keyframed crop, keys the rectangle at the clip-relative
  // tick of `at` (clamped into the clip); otherwise the crop becomes
  // constant. The flips are set either way.
  std::expected<void, ModelError> set_clip_crop(ClipId clip, CropRect rect, bool flip_h, bool flip_v,
                                                std::optional<core::RationalTime> at);
  std::expected<void, ModelError> set_clip_lut(ClipId clip, std::optional<Lut> lut);
  std::expected<void, ModelError> set_clip_mask(ClipId clip, std::optional<Mask> mask);
  // The clip is checked first.
  std::expected<void, ModelError> set_blend_mode(ClipId clip, BlendMode mode);
  std::expected<void, ModelError> set_clip_filter(ClipId clip, std::optional<Filter> filter);
  // The clip is checked first; the numbers are checked even when disabled.
  std::expected<void, ModelError> set_motion_blur(ClipId clip, MotionBlur blur);
  // The clip is checked first.
  std::expected<void, ModelError> set_layer_styles(ClipId clip, LayerStyles styles);
  // The clip is checked first. Stores the reference normalised for its
  // catalogue entry; a combo excludes in and out animations and the reverse,
  // so setting one clears the others. Clearing touches that slot only.
  std::expected<void, ModelError> set_clip_animation(ClipId clip, AnimationSlot slot,
                                                     std::optional<AnimationRef> animation);
  // Refused for a clip playing a still image, clearing included.
  std::expected<void, ModelError> set_clip_stabilize(ClipId clip, std::optional<StabilizeLevel> level);
  std::expected<void, ModelError> set_clip_chroma_key(ClipId clip, std::optional<ChromaKey> key);
  std::expected<void, ModelError> set_clip_adjustments(ClipId clip, ColorAdjustments adjust);

  // ---- clip audio settings ----
  // (project_audio.cpp)
  // All but the role need a media-backed clip, on any kind of track.

  // Fades are timeline ticks at the timeline rate, each within the clip's
  // duration. A given volume becomes a constant (keyframes dropped); without
  // one the volume is left as it is. Pan is not touched.
  std::expected<void, ModelError> set_clip_audio(ClipId clip, std::optional<float> volume, core::RationalTime fade_in,
                                                 core::RationalTime fade_out);
  // Keeps the beats inside the source range, sorted and distinct; returns
  // the list replaced.
  std::expected<std::vector<std::int64_t>, ModelError> set_clip_beats(ClipId clip, std::vector<std::int64_t> beats);
  std::expected<void, ModelError> set_clip_pitch(ClipId clip, bool preserve);
  // Returns the previous setting.
  std::expected<bool, ModelError> set_clip_denoise(ClipId clip, bool on);
  // Only for a clip on an Audio track.
  std::expected<void, ModelError> set_clip_audio_role(ClipId clip, std::optional<AudioRole> role);

  // ---- animatable parameter edits ----
  // (project_params.cpp)
  // One animatable parameter of a clip, named by a ClipParam. Keyframe
  // times are timeline times on one of the clip's own frames; keyframes are
  // stored clip-relative. Visual addresses need a clip off Audio tracks,
  // Volume and Pan a media-backed clip. A refusal changes nothing.

  // The clip-relative tick of a timeline time lying on the clip.
  [[nodiscard]] std::expected<std::int64_t, ModelError> keyframe_tick(ClipId clip, core::RationalTime at) const;
  // The clip is indexed, its track exists and is not an Audio track.
  [[nodiscard]] std::expected<void, ModelError> check_param_target(ClipId clip) const;
  // The clip exists and plays media.
  [[nodiscard]] std::expected<void, ModelError> check_audio_param_target(ClipId clip) const;

  // The parameter becomes this constant; its keyframes are dropped.
  std::expected<void, ModelError> set_param_constant(ClipId clip, const ClipParam& param, const ParamValue& value);
  // Adds, or replaces value and easing of, the keyframe at `at`. Tangents
  // are for Position only: given ones are stored on the keyframe, absent
  // ones clear those it had.
  std::expected<void, ModelError> set_param_keyframe(ClipId clip, const ClipParam& param, core::RationalTime at,
                                                     const ParamValue& value, Easing easing,
                                                     std::optional<SpatialTangents> tangents = std::nullopt);
  // Removing the last keyframe leaves the parameter constant at its value.
  std::expected<void, ModelError> remove_param_keyframe(ClipId clip, const ClipParam& param, core::RationalTime at);
  // Expands the segment leaving the keyframe at `at` into the preset's
  // keyframes. Not for crop, colours, speed, effects, shapes or text.
  std::expected<void, ModelError> apply_easing_preset(ClipId clip, const ClipParam& param, core::RationalTime at,
                                                      PiecewiseEasingPreset preset);
  // Without `at` all five properties become constants; with it, constant
  // properties take the value and keyframed ones are keyed at the tick of
  // `at`, clamped into the clip.
  std::expected<void, ModelError> set_transform(ClipId clip, const ClipTransform& transform,
                                                std::optional<core::RationalTime> at);

  // ---- effects on clips ----
  // (project_effects.cpp)
  // A clip's ordered effect chain. Only adding looks at the track (not an
  // Audio track); effects already on a clip are edited wherever it sits.

  // Appends a catalogue effect storing no values; returns its index.
  std::expected<std::size_t, ModelError> add_effect(ClipId clip, std::string_view effect_id);
  // The effect ends at index `to`; those between shift by one.
  std::expected<void, ModelError> move_effect(ClipId clip, std::size_t from, std::size_t to);
  // The effect is discarded; a caller needing it for undo copies it first.
  std::expected<void, ModelError> remove_effect(ClipId clip, std::size_t index);
  // One scalar parameter (catalogue index) becomes a constant.
  std::expected<void, ModelError> set_effect_param(ClipId clip, std::uint32_t effect, std::size_t param, float value);

  friend bool operator==(const Project& a, const Project& b) {
    return a.schema == b.schema && a.id == b.id && a.name == b.name && a.metadata == b.metadata && a.media == b.media &&
           a.timeline == b.timeline;
  }
};

}  // namespace velmora::models
