find_package(PkgConfig REQUIRED)
pkg_check_modules(AI_BENCH_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(OpenSSL REQUIRED)
velmora_bench(ai_bench velmora_ai PkgConfig::AI_BENCH_HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
# The loopback server of the tests and the private wire helpers.
target_include_directories(ai_bench PRIVATE ${PROJECT_SOURCE_DIR}/libs/ai/tests ${PROJECT_SOURCE_DIR}/libs/ai/src)
