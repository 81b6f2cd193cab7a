#pragma once
// Realised items turned into the compositor's input: packed effect chains,
// one composite layer per drawn quad and the ordered list of what to draw,
// apply to the canvas, or mix as a transition.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "velmora/compositor/layers.hpp"
#include "velmora/render/media_cache.hpp"
#include "velmora/render/realize.hpp"
#include "velmora/render/scene.hpp"

namespace velmora::render::effects {

// The effects the compositor knows, in catalogue order, with the number of
// packed parameters each takes.
struct KnownEffect {
  const char* id;
  std::size_t params;
};
std::span<const KnownEffect> known_effects();

// One item's effects as the compositor runs them: id, parameters and noise
// seed, in order.
struct EffectChain {
  std::vector<ResolvedPass> entries;

  [[nodiscard]] std::vector<compositor::PassInstance> instances() const;
};

// Keeps, in order, the passes whose id (exact, case-sensitive) the
// compositor knows; others are dropped without a word.
EffectChain pack_effects(std::span<const ResolvedPass> passes);

}  // namespace velmora::render::effects

namespace velmora::render::realize {

// One entry of a frame's draw list.
namespace job {
struct Layer {
  std::size_t index = 0;  // into the frame's composite layers
};
struct Adjustment {
  std::optional<ColorGrade> grade;
  std::vector<compositor::PassInstance> passes;
  std::optional<LayerLut> lut;
};
struct Transition {
  std::string kind;
  std::size_t outgoing = 0;
  std::size_t incoming = 0;
  float progress = 0.0F;
};
}  // namespace job
using LayerJob = std::variant<job::Layer, job::Adjustment, job::Transition>;

// Everything one frame hands the compositor; the compositor's layer list
// refers into `layers`, so this must outlive the compositor call.
struct FrameInput {
  std::vector<compositor::CompositeLayer> layers;
  std::vector<LayerJob> jobs;

  [[nodiscard]] std::vector<compositor::CompositorLayer> compositor_layers(
      const std::unordered_map<std::string, media_cache::CubeLutState>& luts) const;
};

// The compositor's layer for a drawn item, its content borrowed from the
// item and the caches. Transitions and adjustments never come here.
compositor::CompositeLayer composite_from_realized(const Realized& item, const media_cache::MediaCaches& caches,
                                                   std::vector<compositor::PassInstance> passes);

// Motion-blur samples for a drawn item that has none from its scene layer:
// called with the item's scene layer index and its composite placement.
using BlurSampler = std::function<std::vector<compositor::LayerPlacement>(std::size_t scene_layer,
                                                                          const compositor::LayerPlacement& placement)>;

// Builds the frame's composite layers and draw list from the items in order.
// `samples` holds one list per scene layer; `sampler`, when set, supplies
// samples for items whose scene layer has none.
FrameInput build_frame_input(std::span<const Realized> items,
                             std::span<const std::vector<compositor::LayerPlacement>> samples,
                             const media_cache::MediaCaches& caches, const BlurSampler& sampler);

}  // namespace velmora::render::realize
