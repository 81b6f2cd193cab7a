#pragma once
// Edits of a clip's effect stack: append a catalogue effect, remove one,
// reorder, and set one scalar parameter to a constant. Each undo step holds
// only what its edit changed: a position, a pair of positions, the removed
// effect with its position, or the former state of one parameter.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "velmora/engine/action.hpp"
#include "velmora/engine/error.hpp"
#include "velmora/models/effects.hpp"
#include "velmora/models/ids.hpp"

namespace velmora::engine::edit {

// Takes the effect at `index` off the clip's stack; the inverse puts it back.
class RemoveEffectAction final : public EditAction {
 public:
  RemoveEffectAction(models::ClipId clip, std::size_t index) : clip_(clip), index_(index) {}
  ActionResult apply(EditContext& context) override;

  [[nodiscard]] models::ClipId clip() const { return clip_; }
  [[nodiscard]] std::size_t index() const { return index_; }

 private:
  models::ClipId clip_;
  std::size_t index_;
};

// Puts an effect back at `index` of the clip's stack, as it was.
class InsertEffectAction final : public EditAction {
 public:
  InsertEffectAction(models::ClipId clip, std::size_t index, models::EffectInstance effect)
      : clip_(clip), index_(index), effect_(std::move(effect)) {}
  ActionResult apply(EditContext& context) override;

  [[nodiscard]] models::ClipId clip() const { return clip_; }
  [[nodiscard]] std::size_t index() const { return index_; }
  [[nodiscard]] const models::EffectInstance& effect() const { return effect_; }

 private:
  models::ClipId clip_;
  std::size_t index_;
  models::EffectInstance effect_;
};

// Moves the effect at `from` to `to`; the inverse moves it back.
class MoveEffectAction final : public EditAction {
 public:
  MoveEffectAction(models::ClipId clip, std::size_t from, std::size_t to) : clip_(clip), from_(from), to_(to) {}
  ActionResult apply(EditContext& context) override;

  [[nodiscard]] std::size_t from() const { return from_; }
  [[nodiscard]] std::size_t to() const { return to_; }

 private:
  models::ClipId clip_;
  std::size_t from_;
  std::size_t to_;
};

namespace set_effect {

// Each refuses an unknown clip before any other check, then leaves the
// checks to the project; a refusal changes nothing. Only adding looks at the
// clip's track (not an Audio track).
ActionResult add_effect(EditContext& context, models::ClipId clip, std::string_view effect_id);
ActionResult remove_effect(EditContext& context, models::ClipId clip, std::size_t index);
// Moving an effect onto its own place succeeds and records a step.
ActionResult move_effect(EditContext& context, models::ClipId clip, std::size_t from, std::size_t to);
// Replaces the scalar parameter, keyframes included, with a constant.
ActionResult set_effect_param(EditContext& context, models::ClipId clip, std::uint32_t index, std::uint32_t param,
                              float value);

}  // namespace set_effect

}  // namespace velmora::engine::edit
