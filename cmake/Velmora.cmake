# Shared build rules for Velmora's libraries, tests and benchmarks.

# Flags for our own code only; third-party headers come in as SYSTEM includes.
function(velmora_target_flags target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference
    -Wimplicit-fallthrough -Wno-missing-field-initializers
    # Easing and parameter arithmetic is bit-exact in f32: multiply, then add.
    -ffp-contract=off -fno-fast-math)
  if(VELMORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(VELMORA_SANITIZE)
    # g++ 12 reports uninitialised members inside std::variant moves once ASan
    # instruments them; the warning is noise there.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# velmora_library(<name> [DEPS <public deps>...] [PRIVATE_DEPS <deps>...])
# Builds velmora_<name> from libs/<name>/src/*.cpp with headers in libs/<name>/include.
function(velmora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT sources)
    # A library whose code has not landed yet still exists as a target, so
    # its dependents link.
    add_library(velmora_${name} INTERFACE)
    add_library(velmora::${name} ALIAS velmora_${name})
    target_include_directories(velmora_${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(velmora_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(velmora_${name} STATIC ${sources})
  add_library(velmora::${name} ALIAS velmora_${name})
  target_include_directories(velmora_${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(velmora_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  velmora_target_flags(velmora_${name})
  if(VELMORA_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      add_executable(velmora_${name}_tests ${test_sources})
      target_include_directories(velmora_${name}_tests PRIVATE
        ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/testing/include)
      target_link_libraries(velmora_${name}_tests PRIVATE velmora_${name} GTest::gtest GTest::gtest_main GTest::gmock)
      velmora_target_flags(velmora_${name}_tests)
      gtest_discover_tests(velmora_${name}_tests
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS unit)
    endif()
  endif()
endfunction()
