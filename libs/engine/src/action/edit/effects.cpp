#include "action/edit/effects.hpp"

#include <iterator>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "action/edit/params.hpp"
#include "action/edit/refusals.hpp"
#include "velmora/models/project.hpp"

namespace velmora::engine::edit {

namespace {

using models::ClipId;
using models::ModelError;

ActionResult failed(ModelError error) { return std::unexpected(EngineError(std::move(error))); }

}  // namespace

ActionResult RemoveEffectAction::apply(EditContext& context) {
  return set_effect::remove_effect(context, clip_, index_);
}

ActionResult InsertEffectAction::apply(EditContext& context) {
  models::Clip* c = context.project.timeline.clip_mut(clip_);
  if (c == nullptr) return std::unexpected(unknown_clip(clip_));
  if (index_ > c->effects.size()) {
    return failed(ModelError::invalid_parameter(fmt::format("effect index {} out of range", index_)));
  }
  c->effects.insert(c->effects.begin() + static_cast<std::ptrdiff_t>(index_), std::move(effect_));
  return std::make_unique<RemoveEffectAction>(clip_, index_);
}

ActionResult MoveEffectAction::apply(EditContext& context) {
  return set_effect::move_effect(context, clip_, from_, to_);
}

namespace set_effect {

ActionResult add_effect(EditContext& context, ClipId clip, std::string_view effect_id) {
  if (context.project.clip(clip) == nullptr) return std::unexpected(unknown_clip(clip));
  auto index = context.project.add_effect(clip, effect_id);
  if (!index) return failed(std::move(index.error()));
  return std::make_unique<RemoveEffectAction>(clip, *index);
}

ActionResult remove_effect(EditContext& context, ClipId clip, std::size_t index) {
  const models::Clip* c = context.project.clip(clip);
  if (c == nullptr) return std::unexpected(unknown_clip(clip));
  std::optional<models::EffectInstance> removed;
  if (index < c->effects.size()) removed = c->effects[index];
  if (auto done = context.project.remove_effect(clip, index); !done) return failed(std::move(done.error()));
  if (!removed) return ActionPtr();  // cannot happen: the project refuses a position past the end
  return std::make_unique<InsertEffectAction>(clip, index, std::move(*removed));
}

ActionResult move_effect(EditContext& context, ClipId clip, std::size_t from, std::size_t to) {
  if (context.project.clip(clip) == nullptr) return std::unexpected(unknown_clip(clip));
  if (auto done = context.project.move_effect(clip, from, to); !done) return failed(std::move(done.error()));
  return std::make_unique<MoveEffectAction>(clip, to, from);
}

ActionResult set_effect_param(EditContext& context, ClipId clip, std::uint32_t index, std::uint32_t param,
                              float value) {
  models::Clip* c = context.project.timeline.clip_mut(clip);
  if (c == nullptr) return std::unexpected(unknown_clip(clip));
  const models::ClipParam address = models::ClipParam::effect(index, param);
  auto before = param_state(*c, address);
  if (auto done = context.project.set_effect_param(clip, index, param, value); !done) {
    return failed(std::move(done.error()));
  }
  // The project found the parameter, so it was there to record.
  if (!before) return ActionPtr();
  return std::make_unique<RestoreParamAction>(clip, address, std::move(*before));
}

}  // namespace set_effect

}  // namespace velmora::engine::edit
