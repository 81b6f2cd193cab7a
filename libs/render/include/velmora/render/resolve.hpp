#pragma once
// What is on screen at a time: the project's tracks walked in display order,
// the clip (or the two clips of a running transition) each shows, every
// animated parameter sampled, one scene layer per track, bottom first.
// Resolution only reads the project: it decodes nothing and touches no GPU.

#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "velmora/core/time.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/look.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/styles.hpp"
#include "velmora/models/transform.hpp"
#include "velmora/render/scene.hpp"

namespace velmora::render::resolve {

// Live values that stand in for parts of one clip while the user drags a
// control, so the preview shows them without an edit. Each part applies only
// to the clip it names. The pointers are borrowed: they must outlive the
// resolution call. The default value resolves the project as stored.
struct ResolveOverrides {
  struct Transform {
    models::ClipId clip;
    models::ClipTransform transform;
  };
  struct Generator {
    models::ClipId clip;
    const models::Generator* generator = nullptr;
  };
  // Takes effect only with adjustments; the filter may then be absent.
  struct Look {
    models::ClipId clip;
    const models::Filter* filter = nullptr;
    const models::ColorAdjustments* adjust = nullptr;
  };
  struct Styles {
    models::ClipId clip;
    const models::LayerStyles* styles = nullptr;
  };

  // Replaces the sampled transform; the clip's look animations are then not played.
  std::optional<Transform> transform;
  Generator generator;
  Look look;
  Styles styles;
};

// The output canvas of the project, short side 1080 px for a fixed aspect;
// with aspect auto the largest video on the picture tracks, even-sized.
std::pair<std::uint32_t, std::uint32_t> canvas_size(const models::Project& project);

// The scene at `time` (any rate; converted to the timeline's). Fails with the
// model's error for a transition naming a clip not on its track and for clip
// rate mismatches; missing media and unknown catalogue ids just draw nothing.
std::expected<Scene, models::ModelError> resolve_with(const models::Project& project, core::RationalTime time,
                                                      const ResolveOverrides& overrides = {});

// One clip at `time` (at the timeline's rate) on a canvas of W x H: its
// layer, nothing when it draws nothing, or the model's error.
std::expected<std::optional<SceneLayer>, models::ModelError> resolve_clip(const models::Project& project,
                                                                          const models::Clip& clip,
                                                                          core::RationalTime time,
                                                                          const ResolveOverrides& overrides,
                                                                          float canvas_width, float canvas_height);

// The clip's effect chain at `tick`, each effect's parameters packed in
// catalogue order; effects the catalogue does not know are left out. Each
// pass's noise seed is a hash of `clip`, `tick` and the effect's index in
// `effects`, so the same frame of a clip always draws the same noise and the
// next frame, another clip or a second noise effect draws other noise.
std::vector<ResolvedPass> resolve_effects(const std::vector<models::EffectInstance>& effects, std::int64_t tick,
                                          models::ClipId clip);

// A scene split around one dragged clip so the preview can move it as a
// sprite between two still images.
struct GesturePartitions {
  Scene background;  // the layers below, project background
  Scene sprite;      // the dragged clip alone, at the neutral transform, transparent
  Scene foreground;  // the layers above, transparent
  friend bool operator==(const GesturePartitions&, const GesturePartitions&) = default;
};

// Nothing when the clip is not drawn on its own at `time`: not on screen,
// inside a running transition, a canvas pass itself, or under one.
std::expected<std::optional<GesturePartitions>, models::ModelError> resolve_gesture_partitions(
    const models::Project& project, core::RationalTime time, models::ClipId dragged);

}  // namespace velmora::render::resolve
