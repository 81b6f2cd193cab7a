# Still, animated and Lottie decoding; fixtures are written with the same
# image libraries the decoder tests use.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(BENCH_JPEG REQUIRED IMPORTED_TARGET libjpeg)
find_package(GIF REQUIRED)
find_package(ZLIB REQUIRED)
velmora_bench(decoder_bench velmora::decoder PkgConfig::BENCH_PNG PkgConfig::BENCH_JPEG GIF::GIF ZLIB::ZLIB)
target_sources(decoder_bench PRIVATE ${CMAKE_SOURCE_DIR}/libs/decoder/tests/fixtures.cpp)
target_include_directories(decoder_bench PRIVATE ${CMAKE_SOURCE_DIR}/libs/decoder/tests ${CMAKE_SOURCE_DIR}/testing/include)
