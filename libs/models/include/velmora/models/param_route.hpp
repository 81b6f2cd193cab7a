#pragma once
// Where a ClipParam address leads inside a clip: the record that owns the
// parameter. The project's parameter edits and the engine's undo steps both
// start from this one routing, so an edit and its undo always reach the same
// parameter.

#include <optional>
#include <string_view>
#include <variant>

#include "velmora/models/clip.hpp"
#include "velmora/models/clip_param.hpp"
#include "velmora/models/mask.hpp"
#include "velmora/models/param.hpp"
#include "velmora/models/styles.hpp"
#include "velmora/models/transform.hpp"
#include "velmora/models/values.hpp"

namespace velmora::models {

// Pointers into the routed clip, valid while it is. Whether the owner holds
// the parameter (a generator of the right kind, a mask, a style block, an
// effect at the index) is for the operation to find.
struct ParamRoute {
  // Position, anchor point, scale, rotation and opacity; speed too, which
  // the transform refuses.
  struct Transform {
    AnimatedTransform* transform;
    ClipParam::Kind kind;
  };
  struct Crop {
    Param<CropRect>* crop;
  };
  // Volume or pan.
  struct Audio {
    Param<float>* param;
    std::string_view name;  // "volume" or "pan"
  };
  struct Shape {
    Clip* clip;
    ShapeParam param;
  };
  struct Text {
    Clip* clip;
    TextParam param;
  };
  // Filter and LUT intensity, the adjustments and the chroma key.
  struct Look {
    Clip* clip;
    LookParam param;
  };
  struct MaskGeometry {
    std::optional<Mask>* mask;
    LookParam param;
  };
  struct Style {
    LayerStyles* styles;
    StyleParam param;
  };
  struct Effect {
    Clip* clip;
    ClipParam::EffectAddress address;
  };

  std::variant<Transform, Crop, Audio, Shape, Text, Look, MaskGeometry, Style, Effect> value;
};

[[nodiscard]] ParamRoute route_param(Clip& clip, const ClipParam& param);

}  // namespace velmora::models
