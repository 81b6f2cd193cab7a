velmora_bench(storage_bench velmora_storage)
target_include_directories(storage_bench PRIVATE ${CMAKE_SOURCE_DIR}/testing/include)
# The smoke run builds a hundredth of the fixtures; the full ones take minutes
# to write on a busy disk.
if(VELMORA_BUILD_TESTS)
  set_tests_properties(storage_bench_smoke PROPERTIES ENVIRONMENT VELMORA_STORAGE_BENCH_SMALL=1)
endif()
