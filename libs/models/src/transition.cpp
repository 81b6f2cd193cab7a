#include "velmora/models/transition.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace velmora::models {

namespace {
constexpr std::array<TransitionSpec, 8> kTransitions{{
    {"crossfade", "Cross Fade"},
    {"dip_to_black", "Dip to Black"},
    {"dip_to_white", "Dip to White"},
    {"wipe_left", "Wipe Left"},
    {"wipe_right", "Wipe Right"},
    {"wipe_up", "Wipe Up"},
    {"wipe_down", "Wipe Down"},
    {"slide", "Slide"},
}};
}  // namespace

Transition Transition::make(ClipId left, ClipId right, std::string transition_id, std::int64_t duration) {
  return Transition{left, right, std::move(transition_id), std::max<std::int64_t>(duration, 1)};
}

std::span<const TransitionSpec> transition_specs() { return kTransitions; }

const TransitionSpec* transition_spec(std::string_view id) {
  const auto it = std::ranges::find(kTransitions, id, &TransitionSpec::id);
  return it == kTransitions.end() ? nullptr : &*it;
}

}  // namespace velmora::models
