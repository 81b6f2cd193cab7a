#pragma once
// One model clip as one UI clip row, and the keyframe lists of a text clip's
// style.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "projection/records.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/kinds.hpp"
#include "velmora/models/project.hpp"

namespace velmora::projection {

// Clip id -> (width, height) in pixels of a generated clip's content on the
// current canvas, as the preview worker measured it.
using ContentSizes = std::map<models::ClipId, std::pair<std::int32_t, std::int32_t>>;

Clip clip_to_ui(const models::Project& project, const models::Clip& clip, models::TrackKind track_kind,
                const ContentSizes& content_sizes);

// The keyframe rows of a text clip's style parameters; empty for other clips
// and for a stroke, background or shadow block the style does not have.
struct TextKeyframes {
  List<ParamKeyframe> size;
  List<ParamKeyframe> letter_spacing;
  List<ParamKeyframe> line_spacing;
  List<ParamKeyframe> color;
  List<ParamKeyframe> stroke_width;
  List<ParamKeyframe> stroke_color;
  List<ParamKeyframe> background_radius;
  List<ParamKeyframe> background_color;
  List<ParamKeyframe> shadow_blur;
  List<ParamKeyframe> shadow_distance;
  List<ParamKeyframe> shadow_color;
};
TextKeyframes text_keyframes(const models::Clip& clip, std::int64_t start_tick);

// The volume envelope as path text in a 1000 x 1000 box ("M 0.0 500.0 L ..."),
// empty for a constant volume.
std::string volume_path(const models::Clip& clip);

}  // namespace velmora::projection
