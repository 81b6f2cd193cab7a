#pragma once
// Transitions joining two abutting clips of one track, and their catalogue.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "velmora/models/ids.hpp"

namespace velmora::models {

struct Transition {
  ClipId left;                // the clip before the cut
  ClipId right;               // the clip after the cut
  std::string transition_id;  // an id of the transition catalogue
  std::int64_t duration = 1;  // timeline ticks, centred on the cut

  // The record with `duration` raised to 1 when below it. Checks nothing else:
  // the document validates the id, the clips and the track before calling.
  static Transition make(ClipId left, ClipId right, std::string transition_id, std::int64_t duration);

  friend bool operator==(const Transition&, const Transition&) = default;
};

struct TransitionSpec {
  std::string_view id;
  std::string_view label;
};

// Every built-in transition, in the order lists show them.
std::span<const TransitionSpec> transition_specs();

// The entry whose id equals `id` byte for byte, or nullptr.
const TransitionSpec* transition_spec(std::string_view id);

}  // namespace velmora::models
