#pragma once
// GLSL ES sources of the layer shaders, built into the library. Every layer
// module is the colour-grade library, a newline, then (for the two effect
// capable shaders) the mask-and-chroma library, then the shader's own text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "velmora/compositor/layers.hpp"

namespace velmora::compositor::shaders {

// Colour grade, sharpen and vignette helpers, plus the quad corners every
// layer vertex stage uses. Usable by any module that wants the grade math.
std::string_view grade_library();
// Signed distances, the mask kinds and the chroma key.
std::string_view mask_library();

// The shader's own text.
std::string_view yuv_source();
std::string_view yuv_fx_source();
std::string_view rgba_source();
std::string_view rgba_fx_source();
std::string_view solid_source();
std::string_view shape_source();
std::string_view glyph_source();

// The assembled module text of a layer pipeline. A graded module starts with
// "#define VELMORA_GRADED 1" and a newline; an ungraded one leaves the grade
// out (its uniforms are then ignored).
std::string layer_module_source(PipelineKind kind, bool graded = false);

// The module of an effect-capable layer (YuvFx or RgbaFx) for one mask kind:
// its module after "#define VELMORA_MASK_KIND <kind>" (kinds above 5 are the
// star, 5) or, without a mask, "#define VELMORA_NO_MASK 1", and a newline.
std::string fx_module_source(PipelineKind kind, std::optional<std::uint32_t> mask_kind, bool graded);

// The module of a signed-distance shape layer of one shape kind: the Sdf
// module after "#define VELMORA_SDF_KIND <kind>" and a newline.
std::string shape_module_source(std::uint32_t shape_kind, bool graded);

}  // namespace velmora::compositor::shaders
