# Included from the top-level CMakeLists.txt. The fuzz targets stay out of the
# normal build: they need clang and are built only with -DVELMORA_FUZZ=ON.
option(VELMORA_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(VELMORA_FUZZ)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR} ${PROJECT_BINARY_DIR}/fuzz)
endif()
