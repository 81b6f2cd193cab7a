#pragma once
// A resolved output frame: canvas size, background, time and the layers to
// draw, bottom first. Plain data that owns everything it holds and refers to
// media only by id or file path, so it can be drawn without the project.
//
// Coordinates are canvas pixels, origin top left, x right, y down; angles are
// radians, positive turning from +x towards +y. Colours are straight RGBA.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "velmora/core/time.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/mask.hpp"
#include "velmora/models/shape.hpp"
#include "velmora/models/values.hpp"
#include "velmora/shapes/sdf_params.hpp"
#include "velmora/text/style.hpp"

namespace velmora::render {

using models::Rgba;
using models::Vec2;

// An owned value behind a pointer, copied deeply: lets a layer hold layers.
// Never null unless moved from.
template <typename T>
class Boxed {
 public:
  Boxed() : ptr_(std::make_unique<T>()) {}
  Boxed(T value) : ptr_(std::make_unique<T>(std::move(value))) {}  // NOLINT(google-explicit-constructor)
  Boxed(const Boxed& other) : ptr_(other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    if (this != &other) ptr_ = other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr;
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  ~Boxed() = default;

  T& operator*() { return *ptr_; }
  const T& operator*() const { return *ptr_; }
  T* operator->() { return ptr_.get(); }
  const T* operator->() const { return ptr_.get(); }

  friend bool operator==(const Boxed& a, const Boxed& b) {
    if (!a.ptr_ || !b.ptr_) return !a.ptr_ && !b.ptr_;
    return *a.ptr_ == *b.ptr_;
  }

 private:
  std::unique_ptr<T> ptr_;
};

// Eleven unit-free grade strengths in the order the grade stage takes them.
// The first nine are signed (-1..1), sharpness and vignette one-sided (0..1).
struct ColorGrade {
  static constexpr std::size_t kChannels = 11;

  float brightness = 0.0F;
  float contrast = 0.0F;
  float saturation = 0.0F;
  float exposure = 0.0F;
  float temperature = 0.0F;
  float tint = 0.0F;
  float hue = 0.0F;
  float highlights = 0.0F;
  float shadows = 0.0F;
  float sharpness = 0.0F;
  float vignette = 0.0F;

  [[nodiscard]] std::array<float, kChannels> channels() const;
  static ColorGrade from_channels(const std::array<float, kChannels>& c);

  friend bool operator==(const ColorGrade&, const ColorGrade&) = default;
};

// One effect of a layer: the catalogue id and its parameters flattened in
// catalogue order (scalar 1 value, vec2 2, colour 4 each byte / 255), and the
// seed of its noise (grain, glitch), fixed by the clip, the frame and the
// effect's place in the chain.
struct ResolvedPass {
  std::string effect_id;
  std::vector<float> params;
  std::uint32_t seed = 0;
  friend bool operator==(const ResolvedPass&, const ResolvedPass&) = default;
};

// One motion-blur sub-frame; the layer's anchor applies to it.
struct SceneBlurPass {
  Vec2 position;  // the anchor point of the sub-frame, px
  Vec2 size;      // px
  float rotation = 0.0F;
  float opacity = 1.0F;
  friend bool operator==(const SceneBlurPass&, const SceneBlurPass&) = default;
};

struct LayerLut {
  std::string path;  // the .cube file
  float intensity = 0.0F;  // above 0
  friend bool operator==(const LayerLut&, const LayerLut&) = default;
};

struct LayerChroma {
  std::array<std::uint8_t, 3> rgb{};
  float strength = 0.0F;
  float shadow = 0.0F;
  friend bool operator==(const LayerChroma&, const LayerChroma&) = default;
};

// Feather, centre, size and roundness keep the clip mask's units.
struct LayerMask {
  models::MaskKind kind = models::MaskKind::Linear;
  float feather = 0.0F;
  Vec2 center;
  Vec2 size{1.0F, 1.0F};
  float rotation = 0.0F;  // radians
  float roundness = 0.0F;
  bool invert = false;
  friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

// Layer style blocks, lengths in canvas px.
struct StyleShadow {
  Vec2 offset;
  Rgba rgba;
  float blur = 0.0F;
  friend bool operator==(const StyleShadow&, const StyleShadow&) = default;
};
struct StyleGlow {
  Rgba rgba;
  float radius = 0.0F;
  float intensity = 0.0F;  // a strength, not a length
  friend bool operator==(const StyleGlow&, const StyleGlow&) = default;
};
struct StyleOutline {
  Rgba rgba;
  float width = 0.0F;
  friend bool operator==(const StyleOutline&, const StyleOutline&) = default;
};
struct StyleBackground {
  Rgba rgba;
  float padding = 0.0F;
  float radius = 0.0F;
  friend bool operator==(const StyleBackground&, const StyleBackground&) = default;
};
struct ResolvedStyles {
  std::optional<StyleShadow> shadow;
  std::optional<StyleGlow> glow;
  std::optional<StyleOutline> outline;
  std::optional<StyleBackground> background;
  friend bool operator==(const ResolvedStyles&, const ResolvedStyles&) = default;
};

enum class AnimationPhase : std::uint8_t { In = 0, Out = 1, Combo = 2 };

// A per-cluster text animation running on a text layer.
struct TextAnimation {
  std::string id;  // a text-flagged animation catalogue id
  float progress = 0.0F;  // 0..1
  float intensity = 1.0F;
  float stagger = 1.0F;
  AnimationPhase phase = AnimationPhase::In;
  friend bool operator==(const TextAnimation&, const TextAnimation&) = default;
};

// How a layer's `size` is read.
enum class SizeMode : std::uint8_t {
  Pixels = 0,        // the quad's width and height, px
  ContentScale = 1,  // factors on the realised content's natural size (text, paths)
};

// The part of the source drawn, in fractions; a flipped axis has its ends swapped.
struct UvRect {
  float left = 0.0F;
  float top = 0.0F;
  float right = 1.0F;
  float bottom = 1.0F;
  friend bool operator==(const UvRect&, const UvRect&) = default;
};

struct SceneLayer;

// What a layer draws. The alternatives' order is their index.
struct LayerSource {
  struct VideoFrame {
    core::RationalTime source_time;  // source ticks at the media's rate
    models::MediaId media;
    friend bool operator==(const VideoFrame&, const VideoFrame&) = default;
  };
  struct Still {
    models::MediaId media;
    friend bool operator==(const Still&, const Still&) = default;
  };
  struct Sticker {
    std::string id;  // a sticker catalogue id
    double time_seconds = 0.0;  // clip-relative
    friend bool operator==(const Sticker&, const Sticker&) = default;
  };
  struct Lottie {
    std::string path;
    double time_seconds = 0.0;  // clip-relative
    friend bool operator==(const Lottie&, const Lottie&) = default;
  };
  struct Text {
    std::string text;  // case already applied
    std::optional<TextAnimation> animation;
    text::TextStyle style;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Solid {
    Rgba color;
    friend bool operator==(const Solid&, const Solid&) = default;
  };
  // Applies the layer's effects, grade and LUT to everything below it.
  struct Adjustment {
    friend bool operator==(const Adjustment&, const Adjustment&) = default;
  };
  struct Shape {
    std::uint32_t stroke_present = 0;  // 0 or 1
    Rgba stroke_color;
    float stroke_width = 0.0F;  // px
    shapes::SdfParams sdf;
    Rgba fill;
    float margin = 0.0F;  // px added on every side of the shape's quad
    friend bool operator==(const Shape&, const Shape&) = default;
  };
  struct Path {
    std::vector<models::ShapePathPoint> points;  // reference px
    bool closed = false;
    std::uint32_t stroke_present = 0;  // 0 or 1
    Rgba stroke_color;
    float stroke_width = 0.0F;  // reference px
    Rgba fill;
    float reference_scale = 1.0F;  // canvas px per reference px
    friend bool operator==(const Path&, const Path&) = default;
  };
  struct Transition {
    std::string kind;  // a transition catalogue id
    Boxed<SceneLayer> outgoing;
    Boxed<SceneLayer> incoming;
    float progress = 0.0F;
    friend bool operator==(const Transition&, const Transition&) = default;
  };
  using Variant = std::variant<VideoFrame, Still, Sticker, Lottie, Text, Solid, Adjustment, Shape, Path, Transition>;

  Variant value;

  LayerSource() = default;
  template <typename V>
    requires(!std::is_same_v<std::remove_cvref_t<V>, LayerSource> && std::is_constructible_v<Variant, V &&>)
  LayerSource(V&& v) : value(std::forward<V>(v)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] std::size_t index() const { return value.index(); }
  template <typename V>
  [[nodiscard]] V* get_if() {
    return std::get_if<V>(&value);
  }
  template <typename V>
  [[nodiscard]] const V* get_if() const {
    return std::get_if<V>(&value);
  }
  template <typename V>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<V>(value);
  }

  friend bool operator==(const LayerSource&, const LayerSource&) = default;
};

struct SceneLayer {
  std::optional<models::ClipId> clip;  // absent for transition layers
  std::vector<ResolvedPass> effects;
  std::vector<SceneBlurPass> blur_passes;
  std::optional<LayerLut> lut;
  LayerSource source;
  std::optional<LayerChroma> chroma;  // media layers only
  std::optional<ColorGrade> grade;    // absent when every channel is 0
  std::optional<ResolvedStyles> styles;
  std::optional<LayerMask> mask;  // media layers only
  Vec2 position;                  // where the anchor point lies, px
  Vec2 anchor{0.5F, 0.5F};        // fractions of the quad; (0.5, 0.5) is its centre
  UvRect uv_rect;
  SizeMode size_mode = SizeMode::Pixels;
  Vec2 size;
  float rotation = 0.0F;
  float opacity = 1.0F;
  std::uint8_t blend_mode = 0;  // BlendMode index, 0 normal

  // The centre of the layer's quad when drawn at `drawn` size, turning the
  // anchor offset with the layer's rotation.
  [[nodiscard]] Vec2 quad_center(Vec2 drawn) const;

  friend bool operator==(const SceneLayer&, const SceneLayer&) = default;
};

struct Scene {
  std::vector<SceneLayer> layers;  // bottom first
  core::RationalTime time;         // at the timeline's rate
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  Rgba background;

  // Multiplies the geometry by `factor`; a factor that is not finite and
  // positive changes nothing. The canvas never shrinks below 1 x 1.
  void scale(float factor);
  // Scales the scene to fit inside the target box and centres it there; the
  // canvas becomes the target size. Any zero dimension changes nothing.
  void fit_into(std::uint32_t target_width, std::uint32_t target_height);

  friend bool operator==(const Scene&, const Scene&) = default;
};

}  // namespace velmora::render
