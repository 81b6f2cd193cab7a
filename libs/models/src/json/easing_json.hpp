#pragma once
// The JSON form of a keyframe's easing.
//
//   "linear", "ease_in", "ease_out", "ease_in_out", "hold"
//   {"bezier": {"points": [x1, y1, x2, y2]}}
//
// Besides those, reading takes a plain kind as a one-key object holding null
// ({"hold": null}) and the Bezier payload as an array holding only the points
// ({"bezier": [[x1, y1, x2, y2]]}). Names are exact and case-sensitive; preset
// names ("snappy") are not easings. Only the form is checked: the Bezier
// range rules are the easing's own validation.

#include <array>
#include <string_view>

#include "velmora/core/json.hpp"
#include "velmora/models/easing.hpp"

namespace velmora::models {

// The easing names in kind order, "bezier" last.
inline constexpr std::array<std::string_view, 6> kEasingNames{"linear",      "ease_in", "ease_out",
                                                              "ease_in_out", "hold",    "bezier"};

void write_easing(core::json::Writer& w, const Easing& easing);

// Failures: read_variant's messages for the name and the object shape;
// "invalid type: {}, expected unit variant" for a plain kind holding a value;
// "invalid type: unit variant, expected struct variant Easing::Bezier" for a
// bare "bezier"; the record messages of "struct variant Easing::Bezier"; and
// "invalid type: {}, expected an array of length 4" / "invalid length {},
// expected an array of length 4" for the points.
core::json::Result<Easing> read_easing(const core::json::Value& v);

}  // namespace velmora::models
