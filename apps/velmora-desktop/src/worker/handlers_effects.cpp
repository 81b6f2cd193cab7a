// A clip's effect stack and the transitions at its right end.

#include "velmora/core/log.hpp"
#include "velmora/models/effects.hpp"
#include "worker/handlers_clip.hpp"
#include "worker/handlers_frame.hpp"

namespace velmora::worker {
namespace {

void effect_edit(engine::Engine& engine, UiSink& ui, commands::EditCommand command, std::string_view failure,
                 std::string_view done, std::initializer_list<core::log::Field> fields) {
  auto result = engine.apply(std::move(command));
  if (!result) {
    core::log::error(kEffectsTarget, fmt::format(fmt::runtime(failure), result.error().message()), fields);
    return;
  }
  core::log::info(kEffectsTarget, done, fields);
  publish_projection(engine, ui);
}

// The parameter's position in the catalogue entry of the clip's effect.
std::optional<std::uint32_t> effect_param_index(const engine::Engine& engine, models::ClipId clip, std::uint32_t index,
                                                std::string_view key) {
  const models::Clip* c = engine.project().clip(clip);
  if (c == nullptr || index >= c->effects.size()) return std::nullopt;
  const models::EffectSpec* entry = models::effect_spec(c->effects[index].effect_id);
  if (entry == nullptr) return std::nullopt;
  auto found = entry->param_index(key);
  if (!found) return std::nullopt;
  return static_cast<std::uint32_t>(*found);
}
}  // namespace

void add_effect_and_publish(engine::Engine& engine, UiSink& ui, const msg::AddEffect& m) {
  auto id = read_id<models::ClipId>(m.clip, "add-effect", kEffectsTarget);
  if (!id) return;
  effect_edit(engine, ui, commands::EditCommand::AddEffect{*id, m.effect}, "add effect failed: {}", "added effect",
              {{"clip_id", *id}, {"effect_id", m.effect}});
}

void remove_effect_and_publish(engine::Engine& engine, UiSink& ui, const msg::RemoveEffect& m) {
  auto id = read_id<models::ClipId>(m.clip, "remove-effect", kEffectsTarget);
  if (!id) return;
  effect_edit(engine, ui, commands::EditCommand::RemoveEffect{*id, m.index}, "remove effect failed: {}",
              "removed effect", {{"clip_id", *id}, {"index", m.index}});
}

void set_effect_param_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetEffectParam& m) {
  auto id = read_id<models::ClipId>(m.clip, "set-effect-param", kEffectsTarget);
  if (!id) return;
  auto param = effect_param_index(engine, *id, m.index, m.key);
  if (!param) {
    core::log::error(kEffectsTarget, "set-effect-param ignored: unknown param",
                     {{"clip_id", *id}, {"index", m.index}, {"param", m.key}});
    return;
  }
  // The value's own kind picks the command; the engine checks it against
  // the parameter's.
  commands::EditCommand command =
      m.value.kind() == models::ValueKind::Scalar
          ? commands::EditCommand(commands::EditCommand::SetEffectParam{*id, m.index, *param, *m.value.as_scalar()})
          : commands::EditCommand(
                commands::EditCommand::SetParamConstant{*id, models::ClipParam::effect(m.index, *param), m.value});
  effect_edit(engine, ui, std::move(command), "set effect param failed: {}", "set effect param",
              {{"clip_id", *id}, {"index", m.index}, {"param", m.key}, {"value", m.value.debug()}});
}

void add_transition_and_publish(engine::Engine& engine, UiSink& ui, const msg::AddTransition& m) {
  auto id = read_id<models::ClipId>(m.clip, "add-transition", kEffectsTarget);
  if (!id) return;
  effect_edit(engine, ui, commands::EditCommand::AddTransition{*id, m.transition}, "add transition failed: {}",
              "added transition", {{"clip_id", *id}, {"transition_id", m.transition}});
}

void remove_transition_and_publish(engine::Engine& engine, UiSink& ui, const msg::RemoveTransition& m) {
  auto id = read_id<models::ClipId>(m.clip, "remove-transition", kEffectsTarget);
  if (!id) return;
  effect_edit(engine, ui, commands::EditCommand::RemoveTransition{*id}, "remove transition failed: {}",
              "removed transition", {{"clip_id", *id}});
}

void set_transition_and_publish(engine::Engine& engine, UiSink& ui, const msg::SetTransition& m) {
  auto id = read_id<models::ClipId>(m.clip, "set-transition", kEffectsTarget);
  if (!id) return;
  effect_edit(engine, ui, commands::EditCommand::SetTransition{*id, m.duration}, "set transition failed: {}",
              "set transition duration", {{"clip_id", *id}, {"duration", m.duration}});
}

}  // namespace velmora::worker
