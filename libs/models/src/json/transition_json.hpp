#pragma once
// The JSON form of a transition between two clips of a track:
//   {"left": ClipId, "right": ClipId, "transition_id": string, "duration": i64}
// every member always written and required. Reading raises the ClipId counter
// past both clips and checks nothing else: the id need not be in the
// catalogue, the duration may be zero or negative, the clips need not exist.

#include "velmora/core/json.hpp"
#include "velmora/models/transition.hpp"

namespace velmora::models {

void write_transition(core::json::Writer& w, const Transition& t);
// "struct Transition".
core::json::Result<Transition> read_transition(const core::json::Value& v);

}  // namespace velmora::models
