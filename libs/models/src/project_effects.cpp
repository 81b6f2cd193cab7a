// A clip's effect chain: adding catalogue effects, reordering, removing and
// setting one scalar parameter to a constant.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "project_params_helpers.hpp"
#include "velmora/models/project.hpp"

namespace velmora::models {

namespace {

std::unexpected<ModelError> invalid_effect_edit(std::string message) {
  return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

}  // namespace

std::expected<std::size_t, ModelError> Project::add_effect(ClipId clip_id, std::string_view effect_id) {
  EffectInstance effect = EffectInstance::make(std::string(effect_id));
  if (auto ok = effect.validate(); !ok) return std::unexpected(ok.error());
  if (auto ok = check_param_target(clip_id); !ok) return std::unexpected(ok.error());
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  c->effects.push_back(std::move(effect));
  return c->effects.size() - 1;
}

std::expected<void, ModelError> Project::move_effect(ClipId clip_id, std::size_t from, std::size_t to) {
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  const std::size_t length = c->effects.size();
  if (from >= length) {
    return invalid_effect_edit(fmt::format("effect from index {} out of range for chain length {}", from, length));
  }
  if (to >= length)
    return invalid_effect_edit(fmt::format("effect to index {} out of range for chain length {}", to, length));
  // Taking the effect out and putting it back at `to` is a rotation of the
  // span between the two places.
  const auto at = [&](std::size_t i) { return c->effects.begin() + static_cast<std::ptrdiff_t>(i); };
  if (from < to) {
    std::rotate(at(from), at(from + 1), at(to + 1));
  } else if (to < from) {
    std::rotate(at(to), at(from), at(from + 1));
  }
  return {};
}

std::expected<void, ModelError> Project::remove_effect(ClipId clip_id, std::size_t index) {
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  if (index >= c->effects.size()) return invalid_effect_edit(fmt::format("effect index {} out of range", index));
  c->effects.erase(c->effects.begin() + static_cast<std::ptrdiff_t>(index));
  return {};
}

std::expected<void, ModelError> Project::set_effect_param(ClipId clip_id, std::uint32_t effect, std::size_t param,
                                                          float value) {
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  auto instance = helpers::effect_mut(*c, effect);
  if (!instance) return std::unexpected(instance.error());
  return (*instance)->set_param_constant(param, value);
}

}  // namespace velmora::models
