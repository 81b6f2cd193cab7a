// Assembly of the layer shader modules from the embedded sources.

#include "shaders.hpp"

#include <algorithm>

namespace velmora::compositor::shaders {

std::string layer_module_source(PipelineKind kind, bool graded) {
  std::string text(graded ? "#define VELMORA_GRADED 1\n" : "");
  text += grade_library();
  text += '\n';
  switch (kind) {
    case PipelineKind::Yuv: text += yuv_source(); break;
    case PipelineKind::YuvFx:
      text += mask_library();
      text += yuv_fx_source();
      break;
    case PipelineKind::Rgba: text += rgba_source(); break;
    case PipelineKind::RgbaFx:
      text += mask_library();
      text += rgba_fx_source();
      break;
    case PipelineKind::Solid: text += solid_source(); break;
    case PipelineKind::Sdf: text += shape_source(); break;
    case PipelineKind::Glyphs: text += glyph_source(); break;
  }
  return text;
}

std::string fx_module_source(PipelineKind kind, std::optional<std::uint32_t> mask_kind, bool graded) {
  const std::string head =
      mask_kind ? "#define VELMORA_MASK_KIND " + std::to_string(std::min<std::uint32_t>(*mask_kind, 5)) + "\n"
                : std::string("#define VELMORA_NO_MASK 1\n");
  return head + layer_module_source(kind, graded);
}

std::string shape_module_source(std::uint32_t shape_kind, bool graded) {
  return "#define VELMORA_SDF_KIND " + std::to_string(shape_kind) + "\n" +
         layer_module_source(PipelineKind::Sdf, graded);
}

}  // namespace velmora::compositor::shaders
