#pragma once
// Shared by the document's generator edits: reaching a clip's generator.

#include <expected>

#include "velmora/models/clip.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/generator.hpp"

namespace velmora::models::helpers {

// The generator of a generated clip (never null); a media clip is refused with
// "shape parameters apply only to generated clips", for text parameters too.
std::expected<Generator*, ModelError> generator_mut(Clip& clip);

}  // namespace velmora::models::helpers
