# Shared build rules for Velmora's libraries, tests and benchmarks.

# The build is kept cheap on a small CI machine: sources are compiled in
# batches (unity build), the heaviest third-party headers are precompiled once
# and reused, and ccache is used when it is installed. None of this changes
# what is compiled; VELMORA_UNITY=OFF and CMAKE_DISABLE_PRECOMPILE_HEADERS=ON
# build every file on its own, as a check that each includes what it uses.
option(VELMORA_UNITY "Compile the libraries' sources in batches (unity build)" ON)
set(VELMORA_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
# Test files are heavier (fixtures, the worker's request type, GoogleTest
# macros), so their batches are smaller: less memory per compiler and still
# most of the saving, since each batch parses the shared headers once.
set(VELMORA_UNITY_TEST_BATCH 4 CACHE STRING "Test sources per unity batch")

# velmora_unity(<target> [TEST]): compiles <target>'s sources in batches.
function(velmora_unity target)
  if(NOT VELMORA_UNITY)
    return()
  endif()
  set(batch ${VELMORA_UNITY_BATCH})
  if(ARGV1 STREQUAL "TEST")
    set(batch ${VELMORA_UNITY_TEST_BATCH})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${batch})
endfunction()
option(VELMORA_CCACHE "Use ccache when it is installed" ON)
option(VELMORA_BUILD_UNIT_TESTS "Build each library's unit tests (with VELMORA_BUILD_TESTS)" ON)
# 0 registers every test case with CTest on its own (one process per case, so
# `ctest -R Case` works); N > 0 runs each test program as N shards instead,
# which spares the process and GPU set-up per case (the test command does so).
set(VELMORA_TEST_SHARDS 0 CACHE STRING "Shards per unit-test program; 0 = one CTest test per case")

if(VELMORA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(VELMORA_CCACHE_PROGRAM ccache)
  if(VELMORA_CCACHE_PROGRAM)
    # ccache caches compilations that use a precompiled header only when told
    # to ignore the header's timestamps and __DATE__/__TIME__.
    set(_velmora_launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${VELMORA_CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_velmora_launcher})
    set(CMAKE_C_COMPILER_LAUNCHER ${_velmora_launcher})
  endif()
endif()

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
    # instruments them, and out-of-bounds copies in instrumented std::string
    # code; these warnings are noise there (the optimised build keeps them).
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endfunction()

# Precompiled headers, built once per kind of target and reused by all of
# that kind (REUSE_FROM needs the same flags, which velmora_target_flags
# gives every target): the standard headers nearly every file includes, fmt
# and the JSON core for library code and benchmarks, and GoogleTest and
# GoogleMock besides for the unit tests.
set(VELMORA_PCH_HEADERS
  <algorithm> <array> <cmath> <cstddef> <cstdint> <expected> <functional> <limits> <memory>
  <optional> <span> <string> <string_view> <unordered_map> <utility> <variant> <vector>
  <fmt/format.h> <velmora/core/json.hpp>)

# velmora_use_pch(<target> CODE|TEST|BENCH): gives <target> the shared precompiled header.
function(velmora_use_pch target kind)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  if(kind STREQUAL "TEST")
    set(holder velmora_pch_test)
  elseif(kind STREQUAL "BENCH" AND VELMORA_TEST_CODE_FLAGS)
    set(holder velmora_pch_bench)
  else()
    set(holder velmora_pch_code)
  endif()
  if(NOT TARGET ${holder})
    set(empty ${PROJECT_BINARY_DIR}/velmora_pch_empty.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// Holds the shared precompiled header.\n")
    endif()
    add_library(${holder} OBJECT ${empty})
    target_include_directories(${holder} PRIVATE ${PROJECT_SOURCE_DIR}/libs/core/include)
    target_link_libraries(${holder} PRIVATE fmt::fmt)
    set(headers ${VELMORA_PCH_HEADERS})
    if(NOT holder STREQUAL "velmora_pch_code")
      # A precompiled header serves only compilations with its own flags.
      target_compile_options(${holder} PRIVATE ${VELMORA_TEST_CODE_FLAGS})
    endif()
    if(kind STREQUAL "TEST")
      target_link_libraries(${holder} PRIVATE GTest::gtest GTest::gmock)
      list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    target_precompile_headers(${holder} PRIVATE ${headers})
    velmora_target_flags(${holder})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The instrumented build's test programs compile unoptimised and check
  # their own code with ASan only: UBSan's checks nearly double the compile
  # time of a test file (every reference bound in GoogleTest's and our
  # templates is checked). The code under test keeps the build's optimisation
  # and both sanitizers.
  set(VELMORA_TEST_CODE_FLAGS -O0 -fno-sanitize=undefined)
endif()

# Benchmarks get only a smoke run in the instrumented build, so there they
# compile like the test programs (and share their precompiled header).
function(velmora_bench_flags target)
  target_compile_options(${target} PRIVATE ${VELMORA_TEST_CODE_FLAGS})
endfunction()

# Test programs: with the shared precompiled header, g++ 12 at -O2 reports
# string building in test helpers as out-of-bounds copies that are not there,
# and values read after an ASSERT on their optional as null dereferences.
function(velmora_test_flags target)
  target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-null-dereference
    ${VELMORA_TEST_CODE_FLAGS})
  velmora_unity(${target} TEST)
endfunction()

# velmora_register_tests(<test program> <label> [ENVIRONMENT <var=value>...]):
# registers a GoogleTest program with CTest, per case or in shards (see
# VELMORA_TEST_SHARDS).
function(velmora_register_tests target label)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  if(VELMORA_TEST_SHARDS GREATER 0)
    math(EXPR last "${VELMORA_TEST_SHARDS} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${target}/${i} COMMAND ${target})
      set_tests_properties(${target}/${i} PROPERTIES LABELS ${label}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${VELMORA_TEST_SHARDS};GTEST_SHARD_INDEX=${i};${ARG_ENVIRONMENT}")
    endforeach()
  else()
    set(properties LABELS ${label})
    if(ARG_ENVIRONMENT)
      list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  endif()
endfunction()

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
  velmora_use_pch(velmora_${name} CODE)
  velmora_unity(velmora_${name})
  if(VELMORA_BUILD_TESTS AND VELMORA_BUILD_UNIT_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      add_executable(velmora_${name}_tests ${test_sources})
      target_include_directories(velmora_${name}_tests PRIVATE
        ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/testing/include)
      target_link_libraries(velmora_${name}_tests PRIVATE velmora_${name} GTest::gtest GTest::gtest_main GTest::gmock)
      velmora_target_flags(velmora_${name}_tests)
      velmora_test_flags(velmora_${name}_tests)
      velmora_use_pch(velmora_${name}_tests TEST)
      velmora_register_tests(velmora_${name}_tests unit)
    endif()
  endif()
endfunction()
