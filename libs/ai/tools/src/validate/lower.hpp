#pragma once
// Wire-shaped looks and generated content become the model's values with
// their defaults filled, then pass the model's own checks.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "velmora/ai/tools/records.hpp"
#include "velmora/ai/tools/rejection.hpp"
#include "velmora/models/chroma.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/clip_param.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/look.hpp"
#include "velmora/models/mask.hpp"

namespace velmora::ai::validation {

// -1..=1 and 0..=1, finite; the value narrowed to 32 bits.
Checked<float> unit_slider(std::string_view label, double value);
Checked<float> unit_positive_slider(std::string_view label, double value);

// The mask fields as the model may send them.
struct MaskArgs {
  models::MaskKind kind = models::MaskKind::Linear;
  std::optional<double> feather;
  std::optional<bool> invert;
  std::optional<std::array<float, 2>> center;
  std::optional<std::array<float, 2>> size;
  std::optional<float> rotation;
  std::optional<float> roundness;
};
Checked<models::Mask> lower_mask(const MaskArgs& args);
Checked<models::ChromaKey> lower_chroma(std::array<std::uint8_t, 3> rgb, std::optional<double> strength,
                                        std::optional<double> shadow);
Checked<models::Filter> lower_filter(const std::string& id, std::optional<double> intensity);

// Generated content; `existing` is the clip's current generator when it has
// one, whose text style or shape size and outline carry over.
models::Generator lower_text(const std::string& content, const models::Generator* existing);
models::Generator lower_solid(std::array<std::uint8_t, 4> rgba);
models::Generator lower_shape(bool ellipse, std::array<std::uint8_t, 4> rgba, std::optional<float> width,
                              std::optional<float> height, const models::Generator* existing);

// The wire forms of the above.
models::Generator lower_generator(const wire::WireGenerator& generator, const models::Generator* existing);
Checked<models::Mask> lower_mask(const wire::look::WireMask& mask);
Checked<models::ChromaKey> lower_chroma(const wire::look::WireChromaKey& key);
Checked<models::Filter> lower_filter(const wire::look::WireFilter& filter);

// The model's address of a parameter; an effect parameter is resolved on the
// clip's chain and the effect catalogue.
Checked<models::ClipParam> clip_param(const wire::WireClipParam& param, const models::Clip& clip, std::uint64_t sent);

}  // namespace velmora::ai::validation
