#pragma once
// Ids the model sent turned into the project's objects, effect and transition
// references resolved, and the rules of which lane holds what. A miss lists
// what does exist so that the model can correct its next call.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/ai/tools/rejection.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/effects.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/kinds.hpp"
#include "velmora/models/marker.hpp"
#include "velmora/models/media.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/track.hpp"

namespace velmora::ai::validation {

// Each takes the id as the model sent it.
Checked<const models::Clip*> clip_ref(const models::Project& project, std::uint64_t id);
Checked<const models::Track*> track_ref(const models::Project& project, std::uint64_t id);
Checked<const models::MediaSource*> media_ref(const models::Project& project, std::uint64_t id);
Checked<const models::Marker*> marker_ref(const models::Project& project, std::uint64_t id);

// Ascending, at most 32 written, then " (and N more)"; "none" when empty.
std::string list_ids(std::vector<std::uint64_t> ids);

// The catalogue ids joined by ", ".
std::string effect_ids();
std::string transition_ids();

// "video", "audio", "text", ...
std::string_view lane_name(models::TrackKind kind);

// The track holding the clip, or nullptr.
const models::Track* track_holding(const models::Project& project, const models::Clip& clip);

// The index when it lies inside the clip's effect chain.
Checked<std::size_t> effect_index(const models::Clip& clip, std::uint32_t index, std::uint64_t sent);

struct EffectSlot {
  std::uint32_t effect = 0;  // in the clip's chain
  std::uint32_t param = 0;   // in the catalogue entry's parameter list
  const models::EffectParamSpec* param_spec = nullptr;
};
// The effect at `index` and its catalogue parameter keyed exactly `name`.
Checked<EffectSlot> effect_param_slot(const models::Clip& clip, std::uint32_t index, std::string_view name,
                                      std::uint64_t sent);

// Refuses a clip on an Audio track, naming `reason`.
Checked<void> reject_audio_lane(const models::Project& project, const models::Clip& clip, std::string_view reason,
                                std::uint64_t sent);
// Refuses a clip on a lane that does not composite frames.
Checked<void> reject_non_transition_lane(const models::Project& project, const models::Clip& clip, std::uint64_t sent);
// Whether another clip of its track starts on the tick where this one ends.
bool has_right_neighbor(const models::Project& project, const models::Clip& clip);
// Refuses a clip without a transition on its right cut.
Checked<void> require_transition(const models::Project& project, const models::Clip& clip, std::uint64_t sent);

Checked<void> require_media_lane(models::TrackKind kind, std::uint64_t sent);
Checked<void> require_generator_lane(const models::Track& track, const models::Generator& generator);

// The other clips of the clip's link group, over the tracks in display order.
std::vector<std::uint64_t> other_link_members(const models::Project& project, const models::Clip& clip);

// Refuses a clip on an effect, filter or adjustment lane: `what` (motion
// blur, blend modes, layer styles) applies to layer quads only.
Checked<void> require_layer_quad(const models::Clip& clip, std::uint64_t sent, std::string_view what);
// Refuses a generated clip for a tool that needs footage.
Checked<void> require_media_clip(const models::Clip& clip, std::uint64_t sent, std::string_view tool);
// Refuses a clip whose sound does not play where it sits, naming the linked
// audio-lane clip to use instead when there is one; `nothing` ends the
// sentence without one ("clean", "adjust").
Checked<void> require_audible(const models::Project& project, const models::Clip& clip, std::uint64_t sent,
                              std::string_view tool, std::string_view nothing);

}  // namespace velmora::ai::validation
