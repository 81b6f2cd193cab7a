#!/usr/bin/env bash
# Installs what is needed, checks the formatting and the library graph, builds
# everything once and runs every test through CTest: the unit tests, the UI
# tests, the real program under Xvfb and the benchmarks' smoke runs, all under
# AddressSanitizer and UBSan; then each fuzz target briefly.
#
# It has to fit CI's budget on two cores as the code grows: there is one
# compilation of everything (the instrumented one: an optimised build on top
# would compile every library a second time for no test the instrumented one
# does not run), sources are compiled in unity batches with shared precompiled
# headers (and through ccache when it is installed), and each test program runs
# as a few shards rather than one process per test case.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-format.sh

# Every library uses only what the graph in ARCHITECTURE.md allows; the
# self-test breaks copies of the tree to show the check still catches it.
python3 scripts/check_layers.py
python3 scripts/check_layers.py --self-test

jobs=$(nproc)
shards=4

# The libraries, the application, the benchmarks and every test, under ASan
# and UBSan, with warnings as errors so the tests' own code is held to them.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1" -DVELMORA_SANITIZE=ON \
  -DVELMORA_TEST_SHARDS="$shards" -DVELMORA_WERROR=ON
cmake --build build-asan -j "$jobs"
# LeakSanitizer cannot stop llvmpipe's worker threads reliably (it aborts with a
# fatal error), so leaks are not checked here; ASan and UBSan still are.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# No input from the seed corpus or found within the time may crash or hang a target.
bash fuzz/run.sh 30
