#include "grade.hpp"

#include <string>
#include <utility>

#include "effect_pass_internal.hpp"
#include "shaders.hpp"

namespace velmora::compositor {

namespace {

// Graded straight and re-premultiplied, so translucent pixels grade like
// opaque ones and empty pixels stay empty.
constexpr std::string_view kCanvasGrade = R"(
layout(binding = 0) uniform sampler2D input_tex;
layout(binding = 2) uniform GradeUniforms {
  vec4 grade0;
  vec4 grade1;
  vec4 grade2;
} u;
void fs() {
  vec4 c = texture(input_tex, v_uv);
  if (c.a <= 0.0) {
    o_color = vec4(0.0);
    return;
  }
  vec3 rgb = velmora_grade(c.rgb / c.a, u.grade0, u.grade1, u.grade2);
  rgb = velmora_sharpen_texture(rgb, input_tex, v_uv, u.grade2.z);
  rgb = velmora_vignette(rgb, v_uv, u.grade2.w);
  o_color = vec4(rgb * c.a, c.a);
}
)";

}  // namespace

namespace detail {
std::string canvas_grade_fragment() {
  std::string text("#define VELMORA_GRADED 1\n");
  text += shaders::grade_library();
  text += "\n";
  text += kCanvasGrade;
  return text;
}
}  // namespace detail

GradeUniforms GradeUniforms::make(const ColorGrade& g) {
  const auto packed = pack_grade({1, g}, false);
  return {packed[0], packed[1], packed[2]};
}

gpu::GpuResult<gpu::TextureView> run_grade_pass(const gpu::Device& device, gpu::CommandEncoder& encoder,
                                                const PassRegistry& registry, const gpu::TextureView& source,
                                                const gpu::TextureView& destination, const ColorGrade& grade) {
  const auto uniforms = GradeUniforms::make(grade);
  auto buffer = detail::uniform_buffer(device, "velmora.canvas_grade.uniforms", detail::bytes_of(uniforms));
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto group = device.create_bind_group({
      .label = "velmora.canvas_grade.bg",
      .layout = registry.effect_bgl,
      .entries = {{0, source}, {1, registry.sampler}, {2, gpu::BufferBinding{*buffer}}},
  });
  if (!group) return std::unexpected(std::move(group.error()));
  detail::fullscreen_pass(encoder, "velmora.canvas_grade.pass", destination, detail::overwritten(),
                          registry.canvas_grade, *group);
  return destination;
}

}  // namespace velmora::compositor
