# The UI globals with the Qt runtime: built with the application only. No
# shared precompiled header (Qt code compiles position independent).
if(VELMORA_BUILD_APP)
  add_executable(ui_globals_bench ui_globals_bench.cpp)
  target_link_libraries(ui_globals_bench PRIVATE velmora_desktop_wiring benchmark::benchmark)
  target_compile_definitions(ui_globals_bench PRIVATE QT_NO_KEYWORDS)
  velmora_target_flags(ui_globals_bench)
  velmora_bench_flags(ui_globals_bench)
  if(VELMORA_BUILD_TESTS)
    add_test(NAME ui_globals_bench_smoke COMMAND ui_globals_bench --benchmark_min_time=0.001)
    set_tests_properties(ui_globals_bench_smoke PROPERTIES LABELS "bench" ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
endif()
