# Embeds the GLSL sources as string functions of velmora::compositor::shaders.
# Each entry is "function=file1+file2+..."; the files are joined in order.
set(_velmora_shader_entries
  "grade_library=common.glsl+grade.glsl"
  "mask_library=sdf.glsl+mask.glsl"
  "yuv_source=yuv_common.glsl+yuv.glsl"
  "yuv_fx_source=yuv_common.glsl+yuv_fx.glsl"
  "rgba_source=rgba.glsl"
  "rgba_fx_source=rgba_fx.glsl"
  "solid_source=solid.glsl"
  "shape_source=sdf.glsl+shape.glsl"
  "glyph_source=glyph.glsl"
  "fx_sharpen_source=fx_bindings.glsl+fx_sharpen.glsl"
  "fx_glitch_source=fx_bindings.glsl+fx_noise.glsl+fx_glitch.glsl"
  "fx_chromatic_aberration_source=fx_bindings.glsl+fx_chromatic_aberration.glsl"
  "fx_grain_source=fx_bindings.glsl+fx_noise.glsl+fx_grain.glsl"
  "fx_glow_bright_source=fx_bindings.glsl+fx_glow_bright.glsl"
  "fx_glow_add_source=fx_glow_add.glsl"
  "fx_zoom_blur_source=fx_bindings.glsl+fx_zoom_blur.glsl"
  "fx_mirror_source=fx_bindings.glsl+fx_mirror.glsl")

function(velmora_embed_shaders target shader_dir output)
  set(body "// Generated from ${shader_dir}; edit the .glsl files.\n\n#include \"shaders.hpp\"\n\nnamespace velmora::compositor::shaders {\n")
  set(inputs)
  foreach(entry IN LISTS _velmora_shader_entries)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 files)
    string(REPLACE "+" ";" files "${files}")
    set(text "")
    foreach(f IN LISTS files)
      file(READ "${shader_dir}/${f}" content)
      string(APPEND text "${content}")
      list(APPEND inputs "${shader_dir}/${f}")
    endforeach()
    string(APPEND body "\nstd::string_view ${name}() {\n  return R\"velmora_glsl(${text})velmora_glsl\";\n}\n")
  endforeach()
  string(APPEND body "\n}  // namespace velmora::compositor::shaders\n")
  file(CONFIGURE OUTPUT "${output}" CONTENT "${body}" @ONLY)
  list(REMOVE_DUPLICATES inputs)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${inputs})
  target_sources(${target} PRIVATE "${output}")
endfunction()
