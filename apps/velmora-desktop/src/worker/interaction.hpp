#pragma once
// The placement rules live in the engine so the timeline's drag resolutions
// use the same ones; the worker's drops name them here.

#include "velmora/engine/placement.hpp"

namespace velmora::worker {

using engine::plan_sequential_starts;
using engine::resolve_insertion;
using engine::TickRange;

}  // namespace velmora::worker
