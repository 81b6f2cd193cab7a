# Timeline strips and library thumbnails: waveform tiles and 12-megapixel
# JPEG thumbnails (Qt-free), and the cached tile query through the UI
# callback (with the application only).
if(VELMORA_BUILD_APP)
  pkg_check_modules(BENCH_JPEG REQUIRED IMPORTED_TARGET libjpeg)
  velmora_bench(strips_bench velmora_desktop_media PkgConfig::BENCH_JPEG)
  add_executable(strip_query_bench strip_query_bench.cpp)
  target_link_libraries(strip_query_bench PRIVATE velmora_desktop_wiring benchmark::benchmark)
  target_compile_definitions(strip_query_bench PRIVATE QT_NO_KEYWORDS)
  velmora_target_flags(strip_query_bench)
  velmora_bench_flags(strip_query_bench)
  if(VELMORA_BUILD_TESTS)
    add_test(NAME strip_query_bench_smoke COMMAND strip_query_bench --benchmark_min_time=0.001)
    set_tests_properties(strip_query_bench_smoke PROPERTIES LABELS "bench" ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
endif()
