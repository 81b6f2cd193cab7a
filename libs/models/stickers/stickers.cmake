# The built-in sticker pictures are drawn at build time by tools/sticker-gen
# and compiled into velmora_models as byte arrays; no image file is committed.
if(NOT TARGET velmora_sticker_gen)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/sticker-gen ${PROJECT_BINARY_DIR}/tools/sticker-gen)
endif()

set(_sticker_dir ${CMAKE_CURRENT_BINARY_DIR}/stickers)
set(_sticker_files heart.png star.png smiley.png bolt.png bubble.png flower.png star_spin.gif heart_beat.png)
list(TRANSFORM _sticker_files PREPEND ${_sticker_dir}/ OUTPUT_VARIABLE _sticker_paths)
set(_sticker_header ${_sticker_dir}/include/sticker_images.hpp)

add_custom_command(
  OUTPUT ${_sticker_paths}
  COMMAND velmora_sticker_gen ${_sticker_dir}
  DEPENDS velmora_sticker_gen
  COMMENT "Drawing the built-in stickers"
  VERBATIM)
add_custom_command(
  OUTPUT ${_sticker_header}
  COMMAND ${CMAKE_COMMAND} -DDIR=${_sticker_dir} "-DFILES=${_sticker_files}" -DOUTPUT=${_sticker_header}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/stickers/embed.cmake
  DEPENDS ${_sticker_paths} ${CMAKE_CURRENT_SOURCE_DIR}/stickers/embed.cmake
  COMMENT "Embedding the built-in stickers"
  VERBATIM)
target_sources(velmora_models PRIVATE ${_sticker_header})
target_include_directories(velmora_models PRIVATE ${_sticker_dir}/include)

# The tests decode the embedded pictures with the system's own decoders.
if(TARGET velmora_models_tests)
  find_package(PNG REQUIRED)
  find_package(GIF REQUIRED)
  find_package(ZLIB REQUIRED)
  target_link_libraries(velmora_models_tests PRIVATE PNG::PNG GIF::GIF ZLIB::ZLIB)
endif()
