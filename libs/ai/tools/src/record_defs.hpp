#pragma once
// The declarations of every edit-tool record and enumeration: keys in field
// order, presence, and the texts the model reads in the tools' schemas.

#include <array>
#include <span>
#include <string_view>
#include <tuple>

#include "tool_names.hpp"
#include "traits.hpp"
#include "velmora/ai/tools/records.hpp"

namespace velmora::ai::wire {

// ---------------------------------------------------------------- enumerations

template <>
struct EnumTraits<WireTrackKind> {
  static constexpr std::string_view name = "WireTrackKind";
  static constexpr const auto& names = kTrackKindNames;
  static constexpr std::string_view description =
      "Track lane categories the agent may create or target.\n\nThe engine has more kinds (effect / filter / "
      "adjustment lanes); the agent\ncannot create those yet — it applies effects, filters, and adjustments "
      "to\nclips directly instead.";
  static constexpr std::array<std::string_view, 4> variant_descriptions{"Footage and other imported picture media.",
                                                                        "Imported sound media.", "Titles and captions.",
                                                                        "Graphic overlays: solid colors and shapes."};
};

template <>
struct EnumTraits<WireShape> {
  static constexpr std::string_view name = "WireShape";
  static constexpr const auto& names = kShapeNames;
  static constexpr std::string_view description = "Geometry of a generated shape clip.";
};

template <>
struct EnumTraits<WireShapeParam> {
  static constexpr std::string_view name = "WireShapeParam";
  static constexpr const auto& names = kShapeParamNames;
  static constexpr std::string_view description = "Animatable properties of a generated shape clip.";
};

template <>
struct EnumTraits<WireTextParam> {
  static constexpr std::string_view name = "WireTextParam";
  static constexpr const auto& names = kTextParamNames;
  static constexpr std::string_view description = "Animatable visual-style properties of a generated text clip.";
};

template <>
struct EnumTraits<WireLookParam> {
  static constexpr std::string_view name = "WireLookParam";
  static constexpr const auto& names = kLookParamNames;
  static constexpr std::string_view description =
      "Animatable properties of a clip's color look / mask.\n\n`mask_center` / `mask_size` carry vec2 values; the "
      "rest are scalars.";
};

template <>
struct EnumTraits<WireStyleParam> {
  static constexpr std::string_view name = "WireStyleParam";
  static constexpr const auto& names = kStyleParamNames;
  static constexpr std::string_view description = "Animatable properties of a clip's layer-quad styles.";
};

template <>
struct EnumTraits<WireEasingPreset> {
  static constexpr std::string_view name = "WireEasingPreset";
  static constexpr const auto& names = kEasingPresetNames;
  static constexpr std::string_view description =
      "Multi-keyframe easing preset applied to the outgoing segment at `from_tick`.";
};

template <>
struct EnumTraits<look::WireMaskKind> {
  static constexpr std::string_view name = "WireMaskKind";
  static constexpr const auto& names = kMaskKindNames;
  static constexpr std::string_view description = "Mask shape kinds (the mask presets).";
};

template <>
struct EnumTraits<look::WireStabilizeLevel> {
  static constexpr std::string_view name = "WireStabilizeLevel";
  static constexpr const auto& names = kStabilizeLevelNames;
  static constexpr std::string_view description = "Stabilization strength presets.";
};

template <>
struct EnumTraits<look::WireBlendMode> {
  static constexpr std::string_view name = "WireBlendMode";
  static constexpr const auto& names = kBlendModeNames;
  static constexpr std::string_view description =
      "How a visual clip composites over the stack below it (its blend setting).";
};

template <>
struct EnumTraits<look::WireAnimationSlot> {
  static constexpr std::string_view name = "WireAnimationSlot";
  static constexpr const auto& names = kAnimationSlotNames;
  static constexpr std::string_view description = "Animation slot, matching the In / Out / Combo tabs.";
};

template <>
struct EnumTraits<look::WireAudioRole> {
  static constexpr std::string_view name = "WireAudioRole";
  static constexpr const auto& names = kAudioRoleNames;
  static constexpr std::string_view description = "Audio role tags for clips on audio tracks.";
};

template <>
struct EnumTraits<timeline::WireMarkerColor> {
  static constexpr std::string_view name = "WireMarkerColor";
  static constexpr const auto& names = kMarkerColorNames;
  static constexpr std::string_view description = "Marker flag colors (the editor's fixed palette).";
};

template <>
struct EnumTraits<timeline::WireCanvasAspect> {
  static constexpr std::string_view name = "WireCanvasAspect";
  static constexpr const auto& names = kCanvasAspectNames;
  static constexpr std::string_view description = "Canvas aspect-ratio presets the agent may pick.";
  static constexpr std::array<std::string_view, 6> variant_descriptions{
      "Follow the footage: canvas shape and size derive from the largest\nvideo media on the timeline (the "
      "default).",
      "",
      "",
      "",
      "",
      ""};
};

// ---------------------------------------------------------------- clip and track

template <>
struct RecordTraits<AddTrack> {
  static constexpr std::string_view name = "AddTrack";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Add a track to the timeline stack.";
  static constexpr auto fields = std::tuple{
      field("kind", &AddTrack::kind),
      field("name", &AddTrack::name, "Display name, e.g. \"V2\" or \"Music\"."),
      field("index", &AddTrack::index,
            "Stack position (0 = bottom layer, composited first). Omit to add on\ntop of the stack."),
  };
};

template <>
struct RecordTraits<AddClip> {
  static constexpr std::string_view name = "AddClip";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Place a trimmed range of imported media on a video or audio track.";
  static constexpr auto fields = std::tuple{
      field("track", &AddClip::track, "Target track id."),
      field("media", &AddClip::media, "Media pool id of the source file."),
      field("source_start", &AddClip::source_start, "In-point within the source media, in seconds."),
      field("source_duration", &AddClip::source_duration, "Length of the source range to use, in seconds."),
      field("start", &AddClip::start, "Where the clip begins on the timeline, in seconds."),
  };
};

template <>
struct RecordTraits<ExtractAudio> {
  static constexpr std::string_view name = "ExtractAudio";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Detach a video clip's embedded sound onto an explicit audio track.";
  static constexpr auto fields = std::tuple{
      field("clip", &ExtractAudio::clip, "Source media clip on a video track."),
      field("track", &ExtractAudio::track,
            "Target unlocked audio track. This is required: call `add_track` first\nwhen no suitable audio lane "
            "exists, then use its returned id."),
  };
};

template <>
struct RecordTraits<DuplicateClip> {
  static constexpr std::string_view name = "DuplicateClip";
  static constexpr bool refuses_unknown = true;
  static constexpr std::string_view description =
      "Make a deep property-preserving copy of one clip at an explicit target\ntrack and timeline start. The copy "
      "receives a fresh unlinked clip id.";
  static constexpr auto fields = std::tuple{
      field("clip", &DuplicateClip::clip, "Source clip to copy."),
      field("to_track", &DuplicateClip::to_track, "Explicit destination track id."),
      field("start", &DuplicateClip::start, "Explicit destination start in timeline seconds."),
  };
};

template <>
struct RecordTraits<AddGenerated> {
  static constexpr std::string_view name = "AddGenerated";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Place a generated clip (text, solid color, shape) on a matching track.";
  static constexpr auto fields = std::tuple{
      field("track", &AddGenerated::track,
            "Target track id. Text goes on text tracks; solids and shapes go on\nsticker (overlay) tracks."),
      field("generator", &AddGenerated::generator,
            "The content to generate, as a tagged object — e.g.\n`{\"type\": \"text\", \"content\": \"Hello\"}`,\n"
            "`{\"type\": \"solid\", \"rgba\": [0, 0, 0, 255]}`, or\n`{\"type\": \"shape\", \"shape\": \"ellipse\", "
            "\"rgba\": [255, 0, 0, 255]}`."),
      field("start", &AddGenerated::start, "Where the clip begins on the timeline, in seconds."),
      field("duration", &AddGenerated::duration, "Clip length on the timeline, in seconds."),
  };
};

template <>
struct RecordTraits<SetGenerator> {
  static constexpr std::string_view name = "SetGenerator";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Replace a generated clip's content (edit a title's text, recolor a\nshape). Rejected for media-backed clips. "
      "Replacing the text of a text\nclip keeps its current styling.";
  static constexpr auto fields = std::tuple{
      field("clip", &SetGenerator::clip, "The generated clip to modify."),
      field("generator", &SetGenerator::generator,
            "The replacement content, as a tagged object — e.g.\n`{\"type\": \"text\", \"content\": \"Hello\"}`,\n"
            "`{\"type\": \"solid\", \"rgba\": [0, 0, 0, 255]}`, or\n`{\"type\": \"shape\", \"shape\": \"ellipse\", "
            "\"rgba\": [255, 0, 0, 255]}`."),
  };
};

// ---------------------------------------------------------------- clip properties

namespace record_texts {
inline constexpr std::string_view kValue =
    "New value for scalar parameters. Ignored for position/vec2, color,\nand rect parameters.";
inline constexpr std::string_view kPosition =
    "New `[x, y]` for `position`, `anchor_point`, style `shadow_offset`,\nlook `mask_center` / `mask_size`, or vec2 "
    "effect params. Ignored for\nscalar, color, and rect params.";
inline constexpr std::string_view kRgba =
    "New `[red, green, blue, alpha]` for shape, text, style, or effect\ncolor parameters. Ignored for scalar, vec2, "
    "and rect params.";
inline constexpr std::string_view kRect =
    "New `[x, y, w, h]` kept-region for `crop` (content fractions).\nIgnored for scalar, vec2, and color params.";
inline constexpr std::string_view kEffectIndex = "Index of the effect in the clip's chain (0 = first).";
}  // namespace record_texts

template <>
struct RecordTraits<params::SetClipTransform> {
  using R = params::SetClipTransform;
  static constexpr std::string_view name = "SetClipTransform";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Change a clip's placement on the canvas. Omitted fields keep their\ncurrent value. Rejected for clips on audio "
      "tracks.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("position_x", &R::position_x,
            "Horizontal offset of the content center from the canvas center, as a\nfraction of canvas width (+ is "
            "right; 0.5 puts the center on the\nright edge)."),
      field("position_y", &R::position_y,
            "Vertical offset of the content center from the canvas center, as a\nfraction of canvas height (+ is "
            "down)."),
      field("anchor_x", &R::anchor_x, "Horizontal anchor within the content bounds (0 = left, 0.5 = center)."),
      field("anchor_y", &R::anchor_y, "Vertical anchor within the content bounds (0 = top, 0.5 = center)."),
      field("scale", &R::scale,
            "Scale: a number for uniform (1.0 = fit inside the canvas) or `[x, y]`\nfor per-axis stretch."),
      field("rotation", &R::rotation, "Clockwise rotation in degrees about the content center."),
      field("opacity", &R::opacity, "Layer opacity, 0.0 (transparent) to 1.0 (opaque)."),
  };
};

template <>
struct RecordTraits<params::SetClipCrop> {
  using R = params::SetClipCrop;
  static constexpr std::string_view name = "SetClipCrop";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Crop a clip to a sub-region of its frame and/or mirror it. Crop values\nare the fractions trimmed off each edge "
      "(left 0.25 removes the left\nquarter); the kept region aspect-fits the canvas exactly like the full\nframe did, "
      "so cropping never moves the layer. Omitted fields keep\ntheir current value. Rejected for clips on audio "
      "tracks.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("left", &R::left,
            "Fraction of the frame width trimmed off the left edge (0–1). Omit\nto keep the current value; 0 restores "
            "the edge."),
      field("top", &R::top, "Fraction of the frame height trimmed off the top edge (0–1)."),
      field("right", &R::right, "Fraction of the frame width trimmed off the right edge (0–1)."),
      field("bottom", &R::bottom, "Fraction of the frame height trimmed off the bottom edge (0–1)."),
      field("flip_h", &R::flip_h, "Mirror the content left-right. Omit to keep the current state."),
      field("flip_v", &R::flip_v, "Mirror the content top-bottom. Omit to keep the current state."),
  };
};

template <>
struct RecordTraits<params::AddEffect> {
  using R = params::AddEffect;
  static constexpr std::string_view name = "AddEffect";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Add a visual effect to the end of a clip's effect chain. Effects run on\nthe placed layer before it composites, "
      "in chain order. Use\n`describe_project` to see a clip's current effects and their indices.\nRejected for clips "
      "on audio tracks.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("effect", &R::effect, "Effect id from the catalog, e.g. `gaussian_blur` or `vignette`."),
  };
};

template <>
struct RecordTraits<params::RemoveEffect> {
  using R = params::RemoveEffect;
  static constexpr std::string_view name = "RemoveEffect";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Remove an effect from a clip's chain by its position (0 = the first\neffect). See `describe_project` for the "
      "current chain order.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("index", &R::index, record_texts::kEffectIndex),
  };
};

template <>
struct RecordTraits<params::MoveEffect> {
  using R = params::MoveEffect;
  static constexpr std::string_view name = "MoveEffect";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Reorder one effect within a clip's chain. Both indices address the current\npre-move chain; `to_index` is the "
      "moved effect's final index after removal\nand insertion. Use `describe_project` to inspect the current order.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("from_index", &R::from_index, "Current index of the effect to move (0 = first)."),
      field("to_index", &R::to_index, "Final index for the moved effect (0 = first)."),
  };
};

template <>
struct RecordTraits<params::SetEffectParam> {
  using R = params::SetEffectParam;
  static constexpr std::string_view name = "SetEffectParam";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Set one parameter of an effect already on a clip to a fixed value. The\nvalue is range-checked against the "
      "catalog. Use `value` for scalars,\n`position` for vec2 params (e.g. color_overlay `offset`), and `rgba` "
      "for\ncolor params (e.g. duotone `shadow_color`). Use `set_param_keyframe`\nwith an effect param to animate it "
      "instead.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("index", &R::index, record_texts::kEffectIndex),
      field("param", &R::param, "Parameter name, e.g. `radius` (gaussian_blur) or `shadow_color` (duotone)."),
      field("value", &R::value, "New scalar value. Required for scalar params; ignored for color/vec2."),
      field("position", &R::position, "New `[x, y]` for vec2 effect params. Ignored for scalar and color."),
      field("rgba", &R::rgba, "New `[red, green, blue, alpha]` for color effect params. Ignored for\nscalar and vec2."),
  };
};

template <>
struct RecordTraits<params::AddTransition> {
  using R = params::AddTransition;
  static constexpr std::string_view name = "AddTransition";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Add a transition at the junction where `clip` abuts the next clip on its\ntrack. `clip` must butt directly "
      "against a following clip (same track, the\nnext clip starts exactly where this one ends). Rejected for clips "
      "on audio\ntracks and clips with no abutting neighbor.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("transition", &R::transition, "Transition id from the catalog, e.g. `crossfade` or `dip_to_black`."),
  };
};

template <>
struct RecordTraits<params::RemoveTransition> {
  using R = params::RemoveTransition;
  static constexpr std::string_view name = "RemoveTransition";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Remove the transition at `clip`'s right junction. See `describe_project`\nfor which clips currently carry one.";
  static constexpr auto fields = std::tuple{field("clip", &R::clip)};
};

template <>
struct RecordTraits<params::SetTransition> {
  using R = params::SetTransition;
  static constexpr std::string_view name = "SetTransition";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Set the duration (in seconds) of the transition at `clip`'s right junction.\nThe window is centered on the "
      "cut.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("seconds", &R::seconds, "New window length in seconds (must be positive)."),
  };
};

template <>
struct RecordTraits<params::SetParamKeyframe> {
  using R = params::SetParamKeyframe;
  static constexpr std::string_view name = "SetParamKeyframe";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Add or replace a keyframe on one animatable clip property, making the\nproperty animate over time. The first "
      "keyframe on a property turns its\nfixed value into a curve.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("param", &R::param),
      field("at", &R::at, "Timeline position of the keyframe, in seconds. Must fall inside the\nclip."),
      field("value", &R::value, record_texts::kValue),
      field("position", &R::position, record_texts::kPosition),
      field("rgba", &R::rgba, record_texts::kRgba),
      field("rect", &R::rect, record_texts::kRect),
      field("easing", &R::easing, "Interpolation toward the next keyframe. Defaults to linear."),
      field("tangent_out", &R::tangent_out,
            "Outgoing spatial bezier handle for a **position** motion path (a curved path between two keyframes).\n"
            "Offset from this keyframe's value, in canvas\nfractions. Ignored / rejected on non-position params. Pair "
            "with\n`tangent_in` on the next keyframe to shape the segment."),
      field("tangent_in", &R::tangent_in,
            "Incoming spatial bezier handle for a **position** motion path.\nOffset from this keyframe's value, in "
            "canvas fractions. Position\nonly; see `tangent_out`."),
  };
};

template <>
struct RecordTraits<params::RemoveParamKeyframe> {
  using R = params::RemoveParamKeyframe;
  static constexpr std::string_view name = "RemoveParamKeyframe";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Remove the keyframe at exactly a timeline position on one property.\nRemoving the last keyframe freezes the "
      "property at that value.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("param", &R::param),
      field("at", &R::at, "Timeline position of the keyframe to remove, in seconds."),
  };
};

template <>
struct RecordTraits<params::SetParamConstant> {
  using R = params::SetParamConstant;
  static constexpr std::string_view name = "SetParamConstant";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Set one animatable property to a fixed value, removing all its\nkeyframes (stops the animation).";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("param", &R::param),
      field("value", &R::value, record_texts::kValue),
      field("position", &R::position, record_texts::kPosition),
      field("rgba", &R::rgba, record_texts::kRgba),
      field("rect", &R::rect, record_texts::kRect),
  };
};

template <>
struct RecordTraits<params::ApplyEasingPreset> {
  using R = params::ApplyEasingPreset;
  static constexpr std::string_view name = "ApplyEasingPreset";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Expand the keyframe segment leaving `from_tick` into a bounce / elastic /\nback approximation (multiple "
      "keyframes). Scalar and vec2 params only.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("param", &R::param),
      field("from_tick", &R::from_tick,
            "Timeline position of the departing keyframe, in seconds. Must have a\nfollowing keyframe on the same "
            "param."),
      field("preset", &R::preset),
  };
};

template <>
struct RecordTraits<params::SetClipSpeed> {
  using R = params::SetClipSpeed;
  static constexpr std::string_view name = "SetClipSpeed";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Change a media clip's constant playback speed and/or direction. The clip\nkeeps its timeline start and source "
      "footage; its timeline length\nre-derives from the speed (a 2x clip takes half the time). Audio\ntime-stretches "
      "to match (pitch preserved by default; see set_clip_pitch).\nNot valid for generated clips (text/solid/shape).";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip, "The media clip to retime."),
      field("speed", &R::speed,
            "Playback rate multiplier: 2.0 plays at double speed (half as long on\nthe timeline), 0.5 is half-speed "
            "slow motion. Allowed range 0.05 to\n100. Omit to keep the current speed."),
      field("reversed", &R::reversed, "Play the clip's footage backwards. Omit to keep the current\ndirection."),
  };
};

template <>
struct RecordTraits<params::SetSpeedCurve> {
  using R = params::SetSpeedCurve;
  static constexpr std::string_view name = "SetSpeedCurve";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Apply (or clear) a speed ramp on a media clip: its playback\nspeed varies across its length following a named "
      "preset, instead of a\nsingle constant speed. The clip keeps its source footage; its timeline\nlength re-derives "
      "from the ramp's average speed. The audio time-stretches\nalong the ramp. Not valid for generated clips.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip, "The media clip to ramp."),
      field("preset", &R::preset,
            "Named ramp preset: \"ramp_up\" (slow→fast), \"ramp_down\" (fast→slow),\n\"montage\" (fast/slow/fast), "
            "\"hero\" (dip to slow-mo on the action),\n\"bullet\" (fast / hard slow / fast). Omit or set null to clear "
            "the ramp\nback to a constant speed."),
  };
};

template <>
struct RecordTraits<params::SetClipPitch> {
  using R = params::SetClipPitch;
  static constexpr std::string_view name = "SetClipPitch";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Lock or unlock the pitch of a retimed media clip. When\npreserved (the default), the audio time-stretches and "
      "keeps its original\npitch; when not, pitch rides the playback speed — the \"chipmunk\" effect on\na sped-up "
      "clip, a deep growl on a slowed one. Only affects sound on a\nretimed clip (a speed change, reverse, or ramp). "
      "Not valid for generated\nclips.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip, "The media clip whose pitch handling to set."),
      field("preserve_pitch", &R::preserve_pitch,
            "True keeps the original pitch (time-stretch); false lets the pitch\nfollow the playback speed."),
  };
};

template <>
struct RecordTraits<params::SetClipAudio> {
  using R = params::SetClipAudio;
  static constexpr std::string_view name = "SetClipAudio";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Set a clip's audio mix: a constant volume gain plus linear fade-in/out\nramps. Volume 1.0 is unchanged, 0.0 "
      "mutes, 2.0 doubles (max 10). Fades\nare seconds of ramp at the clip's head/tail. A video clip keeps its "
      "own\nsound, so target it directly; only when a clip's audio was separated onto a\nlinked audio lane do you "
      "target that clip instead.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip, "The media clip to adjust — a video clip with sound, or an audio clip."),
      field("volume", &R::volume,
            "Gain multiplier: 0.0 mutes, 1.0 keeps the recorded level, up to a\nmaximum of 10. Omit to keep the "
            "current volume."),
      field("fade_in", &R::fade_in,
            "Fade-in duration in seconds from the clip's start (0 removes the\nfade). Omit to keep the current "
            "fade-in."),
      field("fade_out", &R::fade_out,
            "Fade-out duration in seconds ending at the clip's end (0 removes the\nfade). Omit to keep the current "
            "fade-out."),
  };
};

template <>
struct RecordTraits<params::SetDenoise> {
  using R = params::SetDenoise;
  static constexpr std::string_view name = "SetDenoise";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Turn noise reduction on or off for a media clip.\nRuns the clip's audio through a speech-preserving denoiser "
      "that suppresses\nsteady background noise — fan hum, hiss, air-conditioning, room tone — while\nkeeping voice. "
      "Best on clips with a constant background drone. A video clip\nkeeps its own sound, so target it directly; only "
      "when its audio was\nseparated onto a linked audio lane do you target that clip instead. Not\nvalid for "
      "generated clips.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip, "The media clip to clean."),
      field("denoise", &R::denoise, "True turns noise reduction on, false off."),
  };
};

// ---------------------------------------------------------------- looks

template <>
struct RecordTraits<look::WireMask> {
  using R = look::WireMask;
  static constexpr std::string_view name = "WireMask";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "A shaped alpha mask on a media-backed visual clip.";
  static constexpr auto fields = std::tuple{
      field("kind", &R::kind),
      field("feather", &R::feather, "Edge softness, 0 (hard) … 1 (fully feathered). Defaults to 0."),
      field("invert", &R::invert, "Keep the outside instead of the inside."),
      field("center", &R::center,
            "Mask center offset from the layer center, as fractions of the layer\nsize per axis (`[0,0]` = centered, "
            "`[0.5,0]` = right edge). Omitted\nuses the default (`[0,0]`)."),
      field("size", &R::size,
            "Mask size as fractions of the layer size per axis (`[1,1]` covers the\nlayer). Omitted uses the default "
            "(`[1,1]`)."),
      field("rotation", &R::rotation,
            "Mask rotation in degrees, clockwise about the mask center. Omitted\nuses the default (`0`)."),
      field("roundness", &R::roundness,
            "Rectangle corner rounding, `0` (sharp) … `1` (fully round). Ignored\nby other kinds. Omitted uses the "
            "default (`0`)."),
  };
};

template <>
struct RecordTraits<look::SetClipMask> {
  using R = look::SetClipMask;
  static constexpr std::string_view name = "SetClipMask";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Set (or clear) a per-clip mask on a media-backed visual clip.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      needed("mask", &R::mask, "Mask to apply. `null` clears the mask."),
  };
};

template <>
struct RecordTraits<look::WireChromaKey> {
  using R = look::WireChromaKey;
  static constexpr std::string_view name = "WireChromaKey";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Chroma key settings for green-screen style removal.";
  static constexpr auto fields = std::tuple{
      field("rgb", &R::rgb, "Key color as `[red, green, blue]`, each 0-255."),
      field("strength", &R::strength, "Keying strength (tolerance), 0 … 1. Defaults to 0."),
      field("shadow", &R::shadow, "Shadow retention, 0 … 1. Defaults to 0."),
  };
};

template <>
struct RecordTraits<look::SetClipChroma> {
  using R = look::SetClipChroma;
  static constexpr std::string_view name = "SetClipChroma";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Set (or clear) chroma keying on a media-backed visual clip.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      needed("chroma", &R::chroma, "Chroma settings. `null` clears chroma key."),
  };
};

template <>
struct RecordTraits<look::SetClipStabilize> {
  using R = look::SetClipStabilize;
  static constexpr std::string_view name = "SetClipStabilize";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Set (or clear) video stabilization on a media-backed video clip (not stills).";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      needed("level", &R::level, "Stabilization preset. `null` clears stabilization."),
  };
};

template <>
struct RecordTraits<look::WireFilter> {
  using R = look::WireFilter;
  static constexpr std::string_view name = "WireFilter";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "A color-grade filter preset and blend intensity.";
  static constexpr auto fields = std::tuple{
      field("id", &R::id, "Catalog id (e.g. \"vivid\", \"warm\", \"noir\")."),
      field("intensity", &R::intensity, "Blend of the graded result over the original, 0 … 1. Defaults to 0.8."),
  };
};

template <>
struct RecordTraits<look::SetClipFilter> {
  using R = look::SetClipFilter;
  static constexpr std::string_view name = "SetClipFilter";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Set (or clear) a color-grade filter preset on any visual clip.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      needed("filter", &R::filter, "Filter preset. `null` clears the filter."),
  };
};

template <>
struct RecordTraits<look::SetClipBlendMode> {
  using R = look::SetClipBlendMode;
  static constexpr std::string_view name = "SetClipBlendMode";
  static constexpr bool refuses_unknown = true;
  static constexpr std::string_view description =
      "Set how a clip composites over the stack below it (its blend setting).";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip, "Target clip id."),
      field("mode", &R::mode,
            "Blend mode id: normal, darken, multiply, color_burn, lighten,\nscreen, color_dodge, add, overlay, "
            "soft_light, hard_light,\ndifference, exclusion."),
  };
};

template <>
struct RecordTraits<look::SetMotionBlur> {
  using R = look::SetMotionBlur;
  static constexpr std::string_view name = "SetMotionBlur";
  static constexpr bool refuses_unknown = true;
  static constexpr std::string_view description =
      "Set per-clip transform motion blur (temporal supersampling). Plain values\n— not animatable. Omitted "
      "`shutter_deg` / `samples` keep the clip's\ncurrent values (or model defaults when first enabling).";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip, "Target clip id."),
      field("enabled", &R::enabled, "When false, supersampling is skipped entirely."),
      field("shutter_deg", &R::shutter_deg,
            "Shutter angle in degrees (`0..=720`). `360` = full frame interval.\n`0` disables even when enabled. Omit "
            "to keep the current value."),
      field("samples", &R::samples,
            "Sub-frame sample count (`2..=32`; render clamps to `2..=16`). Omit to\nkeep the current value."),
  };
};

template <>
struct RecordTraits<look::WireLayerShadow> {
  using R = look::WireLayerShadow;
  static constexpr std::string_view name = "WireLayerShadow";
  static constexpr bool refuses_unknown = true;
  static constexpr std::string_view description =
      "Drop shadow drawn from the layer's alpha. Lengths are reference pixels\n(1080p baseline); color is RGBA 0–255.";
  static constexpr auto fields = std::tuple{
      field("rgba", &R::rgba),
      field("offset", &R::offset, "Offset in reference pixels (`+x` right, `+y` down)."),
      field("blur", &R::blur, "Blur radius in reference pixels (`>= 0`)."),
  };
};

template <>
struct RecordTraits<look::WireLayerGlow> {
  using R = look::WireLayerGlow;
  static constexpr std::string_view name = "WireLayerGlow";
  static constexpr bool refuses_unknown = true;
  static constexpr std::string_view description = "Soft glow bloom drawn from the layer's alpha.";
  static constexpr auto fields = std::tuple{
      field("rgba", &R::rgba),
      field("radius", &R::radius, "Glow radius in reference pixels (`>= 0`)."),
      field("intensity", &R::intensity, "Strength multiplier, `0` … `4`."),
  };
};

template <>
struct RecordTraits<look::WireLayerOutline> {
  using R = look::WireLayerOutline;
  static constexpr std::string_view name = "WireLayerOutline";
  static constexpr bool refuses_unknown = true;
  static constexpr std::string_view description = "Hard outline / stroke around the layer's alpha silhouette.";
  static constexpr auto fields = std::tuple{
      field("rgba", &R::rgba),
      field("width", &R::width, "Outline width in reference pixels (`>= 0`)."),
  };
};

template <>
struct RecordTraits<look::WireLayerBackground> {
  using R = look::WireLayerBackground;
  static constexpr std::string_view name = "WireLayerBackground";
  static constexpr bool refuses_unknown = true;
  static constexpr std::string_view description = "Solid plate behind the layer (padded AABB of the alpha bounds).";
  static constexpr auto fields = std::tuple{
      field("rgba", &R::rgba),
      field("padding", &R::padding, "Padding around the alpha bounds in reference pixels (`>= 0`)."),
      field("radius", &R::radius, "Corner radius in reference pixels (`>= 0`)."),
  };
};

template <>
struct RecordTraits<look::WireLayerStyles> {
  using R = look::WireLayerStyles;
  static constexpr std::string_view name = "WireLayerStyles";
  static constexpr bool refuses_unknown = true;
  static constexpr std::string_view description =
      "Layer-quad styles (shadow, glow, outline, background) for any visual clip,\ndistinct from the glyph treatments "
      "of text. Lengths are reference pixels\n(1080p baseline). Omitted blocks are removed; included blocks replace "
      "the\nprevious block with these constant values. Animate single fields afterwards\nwith `set_param_keyframe` and "
      "the style params.";
  static constexpr auto fields = std::tuple{
      field("shadow", &R::shadow),
      field("glow", &R::glow),
      field("outline", &R::outline),
      field("background", &R::background),
  };
};

template <>
struct RecordTraits<look::SetClipLayerStyles> {
  using R = look::SetClipLayerStyles;
  static constexpr std::string_view name = "SetClipLayerStyles";
  static constexpr bool refuses_unknown = true;
  static constexpr std::string_view description =
      "Replace a visual clip's layer styles (shadow/glow/outline/background).\nPass an empty `styles` object to clear "
      "every block.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip, "Target clip id."),
      field("styles", &R::styles, "Style blocks to install. Omitted blocks are removed."),
  };
};

template <>
struct RecordTraits<look::SetClipAdjustments> {
  using R = look::SetClipAdjustments;
  static constexpr std::string_view name = "SetClipAdjustments";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Set manual color adjustments on any visual clip. Omitted sliders keep\ntheir current value; all-neutral clears "
      "the grade. Signed sliders\n(brightness through shadows) range -1..1. Sharpness and vignette "
      "are\none-directional "
      "(0..1): softening and an inverse vignette are not\nsupported.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("brightness", &R::brightness),
      field("contrast", &R::contrast),
      field("saturation", &R::saturation),
      field("exposure", &R::exposure),
      field("temperature", &R::temperature),
      field("tint", &R::tint, "Green (−) ↔ magenta (+)."),
      field("hue", &R::hue, "Hue rotation; ±1 → ±30°."),
      field("highlights", &R::highlights),
      field("shadows", &R::shadows),
      field("sharpness", &R::sharpness, "Unsharp-mask strength (`0..=1`)."),
      field("vignette", &R::vignette, "Radial darkening (`0..=1`)."),
  };
};

template <>
struct RecordTraits<look::SetClipAnimation> {
  using R = look::SetClipAnimation;
  static constexpr std::string_view name = "SetClipAnimation";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Set (or clear) a look animation preset on any visual clip.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("slot", &R::slot, "Which animation slot to set."),
      needed("animation", &R::animation, "Catalog animation id (e.g. \"fade_in\", \"pulse\"). `null` clears the slot."),
      field("speed", &R::speed,
            "Playback rate of the entrance/exit window or combo period (`1` = catalog).\nOmit or `null` for the "
            "default. Range `0.25..=4`."),
      field("intensity", &R::intensity,
            "Magnitude of motion / opacity swing (`1` = catalog, `0` = none).\nOmit or `null` for the default. Range "
            "`0..=2`."),
      field("stagger", &R::stagger,
            "Per-character stagger stretch (`1` = catalog). Text presets only.\nOmit or `null` for the default. Range "
            "`0..=2`."),
  };
};

template <>
struct RecordTraits<look::SetAudioRole> {
  using R = look::SetAudioRole;
  static constexpr std::string_view name = "SetAudioRole";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Tag (or untag) what an audio-lane clip is (music / sfx / voiceover / extracted).";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      needed("role", &R::role, "Role to apply. `null` clears the tag."),
  };
};

// ---------------------------------------------------------------- timeline

template <>
struct RecordTraits<timeline::SplitClip> {
  using R = timeline::SplitClip;
  static constexpr std::string_view name = "SplitClip";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Split a clip at a timeline position into two abutting clips.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("at", &R::at, "Timeline position of the cut, in seconds. Must fall strictly inside\nthe clip."),
  };
};

template <>
struct RecordTraits<timeline::TrimClip> {
  using R = timeline::TrimClip;
  static constexpr std::string_view name = "TrimClip";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Re-place / trim a clip to a new timeline range. Trimming the head of a\nmedia clip advances its source in-point "
      "to match (like dragging a trim\nhandle).";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("start", &R::start, "New timeline start of the clip, in seconds."),
      field("duration", &R::duration, "New clip length, in seconds."),
  };
};

template <>
struct RecordTraits<timeline::MoveClip> {
  using R = timeline::MoveClip;
  static constexpr std::string_view name = "MoveClip";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Move a clip to a track at a new start time, keeping its duration.";
  static constexpr auto fields = std::tuple{
      field("clip", &R::clip),
      field("to_track", &R::to_track, "Destination track id (may be the clip's current track)."),
      field("start", &R::start, "New timeline start, in seconds."),
  };
};

template <>
struct RecordTraits<timeline::RemoveClip> {
  using R = timeline::RemoveClip;
  static constexpr std::string_view name = "RemoveClip";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Remove a clip, leaving a gap where it sat.";
  static constexpr auto fields = std::tuple{field("clip", &R::clip)};
};

template <>
struct RecordTraits<timeline::RemoveTrack> {
  using R = timeline::RemoveTrack;
  static constexpr std::string_view name = "RemoveTrack";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Remove a track and any clips still on it.";
  static constexpr auto fields = std::tuple{field("track", &R::track)};
};

template <>
struct RecordTraits<timeline::SetTrackEnabled> {
  using R = timeline::SetTrackEnabled;
  static constexpr std::string_view name = "SetTrackEnabled";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Toggle whether a visual track contributes to the composite.";
  static constexpr auto fields = std::tuple{field("track", &R::track), field("enabled", &R::enabled)};
};

template <>
struct RecordTraits<timeline::SetTrackMuted> {
  using R = timeline::SetTrackMuted;
  static constexpr std::string_view name = "SetTrackMuted";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Toggle whether an audio track is silenced.";
  static constexpr auto fields = std::tuple{field("track", &R::track), field("muted", &R::muted)};
};

template <>
struct RecordTraits<timeline::SetTrackLocked> {
  using R = timeline::SetTrackLocked;
  static constexpr std::string_view name = "SetTrackLocked";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Toggle whether a track's clips are editable (selection / move / trim).";
  static constexpr auto fields = std::tuple{field("track", &R::track), field("locked", &R::locked)};
};

template <>
struct RecordTraits<timeline::RippleDelete> {
  using R = timeline::RippleDelete;
  static constexpr std::string_view name = "RippleDelete";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Remove a clip and slide later clips on its track left to close the gap.";
  static constexpr auto fields = std::tuple{field("clip", &R::clip)};
};

template <>
struct RecordTraits<timeline::ShiftClips> {
  using R = timeline::ShiftClips;
  static constexpr std::string_view name = "ShiftClips";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Shift every clip on a track that starts at or after `from` by `delta`\nseconds (negative shifts left). Rejected "
      "if a left shift would collide\nwith an earlier clip or push a clip before time 0.";
  static constexpr auto fields = std::tuple{
      field("track", &R::track),
      field("from", &R::from, "Clips starting at or after this timeline position (seconds) shift."),
      field("delta", &R::delta, "Signed shift amount in seconds."),
  };
};

template <>
struct RecordTraits<timeline::RippleInsert> {
  using R = timeline::RippleInsert;
  static constexpr std::string_view name = "RippleInsert";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Insert a trimmed range of media at a timeline position, first shifting\nevery clip at or after that position "
      "right to make room.";
  static constexpr auto fields = std::tuple{
      field("track", &R::track, "Target track id (video or audio)."),
      field("media", &R::media, "Media pool id of the source file."),
      field("source_start", &R::source_start, "In-point within the source media, in seconds."),
      field("source_duration", &R::source_duration, "Length of the source range to use, in seconds."),
      field("at", &R::at, "Timeline position of the insert, in seconds."),
  };
};

template <>
struct RecordTraits<timeline::LinkClips> {
  using R = timeline::LinkClips;
  static constexpr std::string_view name = "LinkClips";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Put two or more clips into one link group: linked clips select, move,\nand trim together. Replaces any previous "
      "links on those clips.";
  static constexpr auto fields =
      std::tuple{bounded("clips", &R::clips, 2, 64, "Ids of the clips to link (at least two).")};
};

template <>
struct RecordTraits<timeline::UnlinkClips> {
  using R = timeline::UnlinkClips;
  static constexpr std::string_view name = "UnlinkClips";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Dissolve every link group touched by one or more clips. Naming any member\nclears the complete group; distinct "
      "members of the same group are harmless\nand coalesced by the engine.";
  static constexpr auto fields = std::tuple{
      bounded("clips", &R::clips, 1, 64,
              "Ids of linked clips whose complete groups should be dissolved. List\neach clip id once; callers do not "
              "need to enumerate every group member."),
  };
};

template <>
struct RecordTraits<timeline::AddMarker> {
  using R = timeline::AddMarker;
  static constexpr std::string_view name = "AddMarker";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Drop a named, colored marker on the timeline ruler — an anchor for\nnavigation and for aligning edits (\"cut at "
      "the marker\", beat sync).";
  static constexpr auto fields = std::tuple{
      field("at", &R::at, "Timeline position of the marker, in seconds."),
      field("name", &R::name,
            "Short label shown beside the flag (e.g. \"Drop\", \"Beat 1\"). Omit for\nan unnamed marker."),
      field("color", &R::color, "Flag color. Omit to cycle the palette automatically."),
  };
};

template <>
struct RecordTraits<timeline::RemoveMarker> {
  using R = timeline::RemoveMarker;
  static constexpr std::string_view name = "RemoveMarker";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description = "Remove a timeline marker.";
  static constexpr auto fields = std::tuple{field("marker", &R::marker, "The marker to remove.")};
};

template <>
struct RecordTraits<timeline::SetMarker> {
  using R = timeline::SetMarker;
  static constexpr std::string_view name = "SetMarker";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Move, rename, or recolor an existing timeline marker. Omitted fields\nkeep their current value.";
  static constexpr auto fields = std::tuple{
      field("marker", &R::marker, "The marker to change."),
      field("at", &R::at, "New timeline position in seconds. Omit to keep the position."),
      field("name", &R::name, "New label (\"\" clears it). Omit to keep the name."),
      field("color", &R::color, "New flag color. Omit to keep the color."),
  };
};

template <>
struct RecordTraits<timeline::SetCanvas> {
  using R = timeline::SetCanvas;
  static constexpr std::string_view name = "SetCanvas";
  static constexpr bool refuses_unknown = false;
  static constexpr std::string_view description =
      "Set the project canvas: the aspect-ratio preset the composite renders\nat, and/or the background color shown "
      "where no clip covers the canvas.\nOmitted fields keep their current value.";
  static constexpr auto fields = std::tuple{
      field("aspect", &R::aspect,
            "Canvas aspect preset: \"auto\" follows the footage; \"16:9\", \"9:16\",\n\"1:1\", \"4:5\", and \"21:9\" "
            "fix the shape (clips re-fit automatically).\nOmit to keep the current preset."),
      field("background", &R::background,
            "Canvas background color as `[red, green, blue]`, each 0-255. Omit\nto keep the current background."),
  };
};

}  // namespace velmora::ai::wire
