#pragma once
// The JSON form of a generated clip's content.
//
//   "Effect", "Filter", "Adjustment"
//   {"Text": {"content": s, "style": style}}
//   {"SolidColor": {"rgba": [r, g, b, a]}}
//   {"Shape": {"shape", "rgba", "width", "height", "corner_radius", "stroke"}}
//   {"Sticker": {"asset": s}}
//   {"Lottie": {"path": s, "width": n, "height": n}}
//
// A shape's "corner_radius" is left out when it is the constant 0 and its
// "stroke" when there is none. Reading takes besides the bare string
// "Sticker" (an empty asset) and {"Effect": null} and the like. Payloads are
// objects only; absent members take the defaults of Generator's records.
// Only the form is checked: sizes, catalogue ids and paths are
// Generator::validate's business, so a Lottie size is read as the file gives
// it and bounded there.

#include <array>
#include <string_view>

#include "velmora/core/json.hpp"
#include "velmora/models/generator.hpp"

namespace velmora::models {

// The variant names in declaration order.
inline constexpr std::array<std::string_view, 8> kGeneratorNames{"Text",   "SolidColor", "Shape",  "Sticker",
                                                                 "Lottie", "Effect",     "Filter", "Adjustment"};

void write_generator(core::json::Writer& w, const Generator& generator);

// Failures:
//   "unknown variant `{}`, expected one of `Text`, `SolidColor`, ..." for
//     any other name, and for a bare "Text", "SolidColor", "Shape", "Lottie";
//   "invalid type: map, expected enum" for {};
//   "invalid type: {}, expected struct variant Tagged::Text" (and so on) for
//     a payload that is no object;
//   "invalid type: {}, expected unit" for Effect, Filter, Adjustment holding
//     anything but null;
//   "invalid length {}, expected fewer elements in map" for several members,
//     once the first has read;
//   "invalid type: {}, expected a Generator variant (bare string or
//     single-key map)" for any other value;
// and the payload members' own messages ("missing field `content`").
core::json::Result<Generator> read_generator(const core::json::Value& v);

}  // namespace velmora::models
