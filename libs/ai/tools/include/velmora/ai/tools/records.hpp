#pragma once
// The argument records of the assistant's edit tools: one plain value per
// tool, holding exactly what the model sent (ids as sent, times in seconds,
// colours as bytes). Nothing here checks the project; absence is the only
// default.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmora::ai::wire {

using Id = std::uint64_t;
using Rgb8 = std::array<std::uint8_t, 3>;
using Rgba8 = std::array<std::uint8_t, 4>;
using Pair = std::array<double, 2>;   // [x, y] as 64-bit numbers
using Point = std::array<float, 2>;   // [x, y] as 32-bit numbers
using Rect = std::array<double, 4>;   // [x, y, w, h]

// ---------------------------------------------------------------- shared enums

enum class WireTrackKind : std::uint8_t { Video, Audio, Text, Sticker };
enum class WireShape : std::uint8_t { Rectangle, Ellipse };

// Content of a generated clip; tagged by "type" on the wire. The variants are
// declared outside so they can be default-constructed inside the variant.
struct WireGeneratorText {
  std::string content;
  friend bool operator==(const WireGeneratorText&, const WireGeneratorText&) = default;
};
struct WireGeneratorSolid {
  Rgba8 rgba{};
  friend bool operator==(const WireGeneratorSolid&, const WireGeneratorSolid&) = default;
};
struct WireGeneratorShape {
  WireShape shape = WireShape::Rectangle;
  Rgba8 rgba{};
  std::optional<float> width;
  std::optional<float> height;
  friend bool operator==(const WireGeneratorShape&, const WireGeneratorShape&) = default;
};
struct WireGenerator {
  using Text = WireGeneratorText;
  using Solid = WireGeneratorSolid;
  using Shape = WireGeneratorShape;
  std::variant<Text, Solid, Shape> value;
  friend bool operator==(const WireGenerator&, const WireGenerator&) = default;
};

enum class WireShapeParam : std::uint8_t { Width, Height, CornerRadius, InnerRatio, Fill, StrokeColor, StrokeWidth };
enum class WireTextParam : std::uint8_t {
  Size,
  Fill,
  LetterSpacing,
  LineSpacing,
  StrokeWidth,
  StrokeColor,
  ShadowBlur,
  ShadowDistance,
  ShadowColor,
  BackgroundColor,
  BackgroundRadius,
};
enum class WireLookParam : std::uint8_t {
  FilterIntensity,
  LutIntensity,
  AdjustBrightness,
  AdjustContrast,
  AdjustSaturation,
  AdjustExposure,
  AdjustTemperature,
  AdjustTint,
  AdjustHue,
  AdjustHighlights,
  AdjustShadows,
  AdjustSharpness,
  AdjustVignette,
  MaskFeather,
  MaskCenter,
  MaskSize,
  MaskRotation,
  MaskRoundness,
  ChromaStrength,
  ChromaShadow,
};
enum class WireStyleParam : std::uint8_t {
  ShadowColor,
  ShadowOffset,
  ShadowBlur,
  GlowColor,
  GlowRadius,
  GlowIntensity,
  OutlineColor,
  OutlineWidth,
  BackgroundColor,
  BackgroundPadding,
  BackgroundRadius,
};

enum class WireUnitParam : std::uint8_t { Position, AnchorPoint, Scale, Rotation, Opacity, Crop, Volume, Pan, Speed };
struct WireEffectParamRef {
  std::uint32_t index = 0;
  std::string param;
  friend bool operator==(const WireEffectParamRef&, const WireEffectParamRef&) = default;
};
template <typename P>
struct WireParamRef {
  P param{};
  friend bool operator==(const WireParamRef&, const WireParamRef&) = default;
};

// The animatable property a keyframe command addresses. The first nine
// selectors carry nothing; the other five name a property inside something
// the clip holds.
struct WireClipParam {
  using Unit = WireUnitParam;
  using Effect = WireEffectParamRef;
  using Shape = WireParamRef<WireShapeParam>;
  using Text = WireParamRef<WireTextParam>;
  using Look = WireParamRef<WireLookParam>;
  using Style = WireParamRef<WireStyleParam>;
  std::variant<Unit, Effect, Shape, Text, Look, Style> value;
  friend bool operator==(const WireClipParam&, const WireClipParam&) = default;
};

// Interpolation toward the next keyframe; `points` only for Bezier.
struct WireEasing {
  enum class Kind : std::uint8_t { Linear, EaseIn, EaseOut, EaseInOut, Snappy, Overshoot, Anticipate, Hold, Bezier };
  Kind kind = Kind::Linear;
  std::array<float, 4> points{};  // x1, y1, x2, y2
  friend bool operator==(const WireEasing&, const WireEasing&) = default;
};

enum class WireEasingPreset : std::uint8_t { BounceOut, ElasticOut, BackOut };

// A clip scale: one factor for both axes, or one per axis.
struct WireScaleUniform {
  double factor = 1.0;
  friend bool operator==(const WireScaleUniform&, const WireScaleUniform&) = default;
};
struct WireScaleAxes {
  double x = 1.0;
  double y = 1.0;
  friend bool operator==(const WireScaleAxes&, const WireScaleAxes&) = default;
};
struct WireScale {
  using Uniform = WireScaleUniform;
  using Axes = WireScaleAxes;
  std::variant<Uniform, Axes> value;
  friend bool operator==(const WireScale&, const WireScale&) = default;
};

// ---------------------------------------------------------------- clip and track

struct AddTrack {
  WireTrackKind kind = WireTrackKind::Video;
  std::string name;
  std::optional<std::uint32_t> index;
  friend bool operator==(const AddTrack&, const AddTrack&) = default;
};

struct AddClip {
  Id track = 0;
  Id media = 0;
  double source_start = 0;
  double source_duration = 0;
  double start = 0;
  friend bool operator==(const AddClip&, const AddClip&) = default;
};

struct ExtractAudio {
  Id clip = 0;
  Id track = 0;
  friend bool operator==(const ExtractAudio&, const ExtractAudio&) = default;
};

struct DuplicateClip {
  Id clip = 0;
  Id to_track = 0;
  double start = 0;
  friend bool operator==(const DuplicateClip&, const DuplicateClip&) = default;
};

struct AddGenerated {
  Id track = 0;
  WireGenerator generator;
  double start = 0;
  double duration = 0;
  friend bool operator==(const AddGenerated&, const AddGenerated&) = default;
};

struct SetGenerator {
  Id clip = 0;
  WireGenerator generator;
  friend bool operator==(const SetGenerator&, const SetGenerator&) = default;
};

// ---------------------------------------------------------------- clip properties

namespace params {

struct SetClipTransform {
  Id clip = 0;
  std::optional<double> position_x;
  std::optional<double> position_y;
  std::optional<double> anchor_x;
  std::optional<double> anchor_y;
  std::optional<WireScale> scale;
  std::optional<double> rotation;
  std::optional<double> opacity;
  friend bool operator==(const SetClipTransform&, const SetClipTransform&) = default;
};

struct SetClipCrop {
  Id clip = 0;
  std::optional<double> left;
  std::optional<double> top;
  std::optional<double> right;
  std::optional<double> bottom;
  std::optional<bool> flip_h;
  std::optional<bool> flip_v;
  friend bool operator==(const SetClipCrop&, const SetClipCrop&) = default;
};

struct AddEffect {
  Id clip = 0;
  std::string effect;
  friend bool operator==(const AddEffect&, const AddEffect&) = default;
};

struct RemoveEffect {
  Id clip = 0;
  std::uint32_t index = 0;
  friend bool operator==(const RemoveEffect&, const RemoveEffect&) = default;
};

struct MoveEffect {
  Id clip = 0;
  std::uint32_t from_index = 0;
  std::uint32_t to_index = 0;
  friend bool operator==(const MoveEffect&, const MoveEffect&) = default;
};

struct SetEffectParam {
  Id clip = 0;
  std::uint32_t index = 0;
  std::string param;
  std::optional<double> value;
  std::optional<Pair> position;
  std::optional<Rgba8> rgba;
  friend bool operator==(const SetEffectParam&, const SetEffectParam&) = default;
};

struct AddTransition {
  Id clip = 0;
  std::string transition;
  friend bool operator==(const AddTransition&, const AddTransition&) = default;
};

struct RemoveTransition {
  Id clip = 0;
  friend bool operator==(const RemoveTransition&, const RemoveTransition&) = default;
};

struct SetTransition {
  Id clip = 0;
  double seconds = 0;
  friend bool operator==(const SetTransition&, const SetTransition&) = default;
};

struct SetParamKeyframe {
  Id clip = 0;
  WireClipParam param;
  double at = 0;
  std::optional<double> value;
  std::optional<Pair> position;
  std::optional<Rgba8> rgba;
  std::optional<Rect> rect;
  std::optional<WireEasing> easing;  // absent means linear
  std::optional<Pair> tangent_out;
  std::optional<Pair> tangent_in;
  friend bool operator==(const SetParamKeyframe&, const SetParamKeyframe&) = default;
};

struct RemoveParamKeyframe {
  Id clip = 0;
  WireClipParam param;
  double at = 0;
  friend bool operator==(const RemoveParamKeyframe&, const RemoveParamKeyframe&) = default;
};

struct SetParamConstant {
  Id clip = 0;
  WireClipParam param;
  std::optional<double> value;
  std::optional<Pair> position;
  std::optional<Rgba8> rgba;
  std::optional<Rect> rect;
  friend bool operator==(const SetParamConstant&, const SetParamConstant&) = default;
};

struct ApplyEasingPreset {
  Id clip = 0;
  WireClipParam param;
  double from_tick = 0;  // seconds on the timeline, despite the name
  WireEasingPreset preset = WireEasingPreset::BounceOut;
  friend bool operator==(const ApplyEasingPreset&, const ApplyEasingPreset&) = default;
};

struct SetClipSpeed {
  Id clip = 0;
  std::optional<double> speed;
  std::optional<bool> reversed;
  friend bool operator==(const SetClipSpeed&, const SetClipSpeed&) = default;
};

struct SetSpeedCurve {
  Id clip = 0;
  std::optional<std::string> preset;  // absent clears the ramp
  friend bool operator==(const SetSpeedCurve&, const SetSpeedCurve&) = default;
};

struct SetClipPitch {
  Id clip = 0;
  bool preserve_pitch = true;
  friend bool operator==(const SetClipPitch&, const SetClipPitch&) = default;
};

struct SetClipAudio {
  Id clip = 0;
  std::optional<double> volume;
  std::optional<double> fade_in;
  std::optional<double> fade_out;
  friend bool operator==(const SetClipAudio&, const SetClipAudio&) = default;
};

struct SetDenoise {
  Id clip = 0;
  bool denoise = false;
  friend bool operator==(const SetDenoise&, const SetDenoise&) = default;
};

}  // namespace params

// ---------------------------------------------------------------- looks

namespace look {

enum class WireMaskKind : std::uint8_t { Linear, Mirror, Circle, Rectangle, Heart, Star };
enum class WireStabilizeLevel : std::uint8_t { Recommended, Smooth, MaxSmooth };
enum class WireBlendMode : std::uint8_t {
  Normal,
  Darken,
  Multiply,
  ColorBurn,
  Lighten,
  Screen,
  ColorDodge,
  Add,
  Overlay,
  SoftLight,
  HardLight,
  Difference,
  Exclusion,
};
enum class WireAnimationSlot : std::uint8_t { In, Out, Combo };
enum class WireAudioRole : std::uint8_t { Music, Sfx, Voiceover, Extracted };

struct WireMask {
  WireMaskKind kind = WireMaskKind::Linear;
  std::optional<double> feather;
  std::optional<bool> invert;
  std::optional<Point> center;
  std::optional<Point> size;
  std::optional<float> rotation;
  std::optional<float> roundness;
  friend bool operator==(const WireMask&, const WireMask&) = default;
};

struct SetClipMask {
  Id clip = 0;
  std::optional<WireMask> mask;  // absent clears the mask
  friend bool operator==(const SetClipMask&, const SetClipMask&) = default;
};

struct WireChromaKey {
  Rgb8 rgb{};
  std::optional<double> strength;
  std::optional<double> shadow;
  friend bool operator==(const WireChromaKey&, const WireChromaKey&) = default;
};

struct SetClipChroma {
  Id clip = 0;
  std::optional<WireChromaKey> chroma;
  friend bool operator==(const SetClipChroma&, const SetClipChroma&) = default;
};

struct SetClipStabilize {
  Id clip = 0;
  std::optional<WireStabilizeLevel> level;
  friend bool operator==(const SetClipStabilize&, const SetClipStabilize&) = default;
};

struct WireFilter {
  std::string id;
  std::optional<double> intensity;
  friend bool operator==(const WireFilter&, const WireFilter&) = default;
};

struct SetClipFilter {
  Id clip = 0;
  std::optional<WireFilter> filter;
  friend bool operator==(const SetClipFilter&, const SetClipFilter&) = default;
};

struct SetClipBlendMode {
  Id clip = 0;
  WireBlendMode mode = WireBlendMode::Normal;
  friend bool operator==(const SetClipBlendMode&, const SetClipBlendMode&) = default;
};

struct SetMotionBlur {
  Id clip = 0;
  bool enabled = false;
  std::optional<float> shutter_deg;
  std::optional<std::uint32_t> samples;
  friend bool operator==(const SetMotionBlur&, const SetMotionBlur&) = default;
};

struct WireLayerShadow {
  Rgba8 rgba{};
  Point offset{};
  float blur = 0;
  friend bool operator==(const WireLayerShadow&, const WireLayerShadow&) = default;
};

struct WireLayerGlow {
  Rgba8 rgba{};
  float radius = 0;
  float intensity = 0;
  friend bool operator==(const WireLayerGlow&, const WireLayerGlow&) = default;
};

struct WireLayerOutline {
  Rgba8 rgba{};
  float width = 0;
  friend bool operator==(const WireLayerOutline&, const WireLayerOutline&) = default;
};

struct WireLayerBackground {
  Rgba8 rgba{};
  float padding = 0;
  float radius = 0;
  friend bool operator==(const WireLayerBackground&, const WireLayerBackground&) = default;
};

struct WireLayerStyles {
  std::optional<WireLayerShadow> shadow;
  std::optional<WireLayerGlow> glow;
  std::optional<WireLayerOutline> outline;
  std::optional<WireLayerBackground> background;
  friend bool operator==(const WireLayerStyles&, const WireLayerStyles&) = default;
};

struct SetClipLayerStyles {
  Id clip = 0;
  WireLayerStyles styles;  // blocks not given are removed
  friend bool operator==(const SetClipLayerStyles&, const SetClipLayerStyles&) = default;
};

struct SetClipAdjustments {
  Id clip = 0;
  std::optional<double> brightness;
  std::optional<double> contrast;
  std::optional<double> saturation;
  std::optional<double> exposure;
  std::optional<double> temperature;
  std::optional<double> tint;
  std::optional<double> hue;
  std::optional<double> highlights;
  std::optional<double> shadows;
  std::optional<double> sharpness;
  std::optional<double> vignette;
  friend bool operator==(const SetClipAdjustments&, const SetClipAdjustments&) = default;
};

struct SetClipAnimation {
  Id clip = 0;
  WireAnimationSlot slot = WireAnimationSlot::In;
  std::optional<std::string> animation;  // absent empties the slot
  std::optional<float> speed;
  std::optional<float> intensity;
  std::optional<float> stagger;
  friend bool operator==(const SetClipAnimation&, const SetClipAnimation&) = default;
};

struct SetAudioRole {
  Id clip = 0;
  std::optional<WireAudioRole> role;  // absent removes the tag
  friend bool operator==(const SetAudioRole&, const SetAudioRole&) = default;
};

}  // namespace look

// ---------------------------------------------------------------- timeline

namespace timeline {

enum class WireMarkerColor : std::uint8_t { Teal, Blue, Purple, Pink, Red, Orange, Yellow, Green };
enum class WireCanvasAspect : std::uint8_t { Auto, Wide16x9, Tall9x16, Square1x1, Portrait4x5, Cinema21x9 };

struct SplitClip {
  Id clip = 0;
  double at = 0;
  friend bool operator==(const SplitClip&, const SplitClip&) = default;
};

struct TrimClip {
  Id clip = 0;
  double start = 0;
  double duration = 0;
  friend bool operator==(const TrimClip&, const TrimClip&) = default;
};

struct MoveClip {
  Id clip = 0;
  Id to_track = 0;
  double start = 0;
  friend bool operator==(const MoveClip&, const MoveClip&) = default;
};

struct RemoveClip {
  Id clip = 0;
  friend bool operator==(const RemoveClip&, const RemoveClip&) = default;
};

struct RemoveTrack {
  Id track = 0;
  friend bool operator==(const RemoveTrack&, const RemoveTrack&) = default;
};

struct SetTrackEnabled {
  Id track = 0;
  bool enabled = false;
  friend bool operator==(const SetTrackEnabled&, const SetTrackEnabled&) = default;
};

struct SetTrackMuted {
  Id track = 0;
  bool muted = false;
  friend bool operator==(const SetTrackMuted&, const SetTrackMuted&) = default;
};

struct SetTrackLocked {
  Id track = 0;
  bool locked = false;
  friend bool operator==(const SetTrackLocked&, const SetTrackLocked&) = default;
};

struct RippleDelete {
  Id clip = 0;
  friend bool operator==(const RippleDelete&, const RippleDelete&) = default;
};

struct ShiftClips {
  Id track = 0;
  double from = 0;
  double delta = 0;
  friend bool operator==(const ShiftClips&, const ShiftClips&) = default;
};

struct RippleInsert {
  Id track = 0;
  Id media = 0;
  double source_start = 0;
  double source_duration = 0;
  double at = 0;
  friend bool operator==(const RippleInsert&, const RippleInsert&) = default;
};

struct LinkClips {
  std::vector<Id> clips;
  friend bool operator==(const LinkClips&, const LinkClips&) = default;
};

struct UnlinkClips {
  std::vector<Id> clips;
  friend bool operator==(const UnlinkClips&, const UnlinkClips&) = default;
};

struct AddMarker {
  double at = 0;
  std::optional<std::string> name;
  std::optional<WireMarkerColor> color;  // absent: the next palette colour
  friend bool operator==(const AddMarker&, const AddMarker&) = default;
};

struct RemoveMarker {
  Id marker = 0;
  friend bool operator==(const RemoveMarker&, const RemoveMarker&) = default;
};

struct SetMarker {
  Id marker = 0;
  std::optional<double> at;
  std::optional<std::string> name;  // "" clears the label; absent keeps it
  std::optional<WireMarkerColor> color;
  friend bool operator==(const SetMarker&, const SetMarker&) = default;
};

struct SetCanvas {
  std::optional<WireCanvasAspect> aspect;
  std::optional<Rgb8> background;
  friend bool operator==(const SetCanvas&, const SetCanvas&) = default;
};

}  // namespace timeline

}  // namespace velmora::ai::wire
