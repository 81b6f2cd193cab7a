#pragma once
// Named, coloured points on the timeline.

#include <cstdint>
#include <string>

#include "velmora/core/time.hpp"
#include "velmora/models/ids.hpp"

namespace velmora::models {

enum class MarkerColor : std::uint8_t { Teal, Blue, Purple, Pink, Red, Orange, Yellow, Green };

struct Marker {
  MarkerId id;
  core::RationalTime tick;  // stored at the timeline's rate once on a timeline
  std::string name;
  MarkerColor color = MarkerColor::Teal;

  friend bool operator==(const Marker&, const Marker&) = default;
};

}  // namespace velmora::models
