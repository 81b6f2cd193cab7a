#pragma once
// A clip's optional looks (chroma key, filter, LUT, mask, layer styles,
// animations) as flat records with one value per inspector control: the
// value at the clip's first frame, or the control's default when the look is
// absent, and keyframe rows at absolute timeline ticks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "projection/records.hpp"
#include "velmora/models/animation.hpp"
#include "velmora/models/clip.hpp"

namespace velmora::projection::look {

struct ChromaLook {
  List<ParamKeyframe> strength_keyframes;
  List<ParamKeyframe> shadow_keyframes;
  Color key_color{0, 255, 0, 255};
  float strength = 0.5F;
  float shadow = 0.0F;
  bool enabled = false;
};

struct FilterLook {
  std::string id;
  std::string label;
  float intensity = 0.0F;
};

struct LutLook {
  std::string name;
  std::string label;
  std::string path;
  float intensity = 0.0F;
};

struct MaskLook {
  std::string kind;
  std::string label;
  float center_x = 0.0F;
  float center_y = 0.0F;
  float size_w = 1.0F;
  float size_h = 1.0F;
  List<ParamKeyframe> feather_keyframes;
  List<ParamKeyframe> center_keyframes;
  List<ParamKeyframe> size_keyframes;
  List<ParamKeyframe> rotation_keyframes;
  List<ParamKeyframe> roundness_keyframes;
  float feather = 0.0F;
  float rotation = 0.0F;
  float roundness = 0.0F;
  bool invert = false;
};

struct LayerStylesLook {
  List<ParamKeyframe> shadow_offset_keyframes;
  List<ParamKeyframe> shadow_blur_keyframes;
  List<ParamKeyframe> glow_radius_keyframes;
  List<ParamKeyframe> glow_intensity_keyframes;
  List<ParamKeyframe> outline_width_keyframes;
  List<ParamKeyframe> background_padding_keyframes;
  List<ParamKeyframe> background_radius_keyframes;
  float shadow_offset_x = 4.0F;
  float shadow_offset_y = 4.0F;
  Color shadow_color{0, 0, 0, 128};
  float shadow_blur = 8.0F;
  Color glow_color{255, 255, 255, 255};
  float glow_radius = 12.0F;
  float glow_intensity = 1.0F;
  Color outline_color{255, 255, 255, 255};
  float outline_width = 4.0F;
  Color background_color{0, 0, 0, 255};
  float background_padding = 12.0F;
  float background_radius = 0.0F;
  bool shadow_on = false;
  bool glow_on = false;
  bool outline_on = false;
  bool background_on = false;
};

struct AnimationLook {
  std::string id;
  std::string label;
  float speed = 1.0F;
  float intensity = 1.0F;
  float stagger = 1.0F;
  bool supports_speed = false;
  bool supports_intensity = false;
  bool supports_stagger = false;
};

// `clip_start` is the clip's timeline start tick, the offset of the rows.
ChromaLook clip_chroma(const models::Clip& clip, std::int64_t clip_start);
FilterLook clip_filter(const models::Clip& clip);
LutLook clip_lut(const models::Clip& clip);
MaskLook clip_mask(const models::Clip& clip, std::int64_t clip_start);
LayerStylesLook clip_layer_styles(const models::Clip& clip, std::int64_t clip_start);
AnimationLook clip_animation(const std::optional<models::AnimationRef>& slot);

// A readable label from a LUT file stem: "velmora-teal_orange--film" gives
// "Teal Orange Film".
std::string lut_label(std::string_view name);

}  // namespace velmora::projection::look
