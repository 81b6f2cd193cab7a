#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test through CTest,
# runs each fuzz target briefly, then runs the unit tests again under
# AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Every library uses only what the graph in ARCHITECTURE.md allows; the
# self-test breaks copies of the tree to show the check still catches it.
python3 scripts/check_layers.py
python3 scripts/check_layers.py --self-test

jobs=$(nproc)
# Optimised without debug info: the tests run fast and the build stays within
# CI's budget on two cores.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# No input from the seed corpus or found within the time may crash or hang a target.
bash fuzz/run.sh 30

# Warnings are enforced by the build above; this one is for the runtime checks.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1" -DVELMORA_SANITIZE=ON \
  -DVELMORA_BUILD_APP=OFF -DVELMORA_BUILD_BENCH=OFF -DVELMORA_WERROR=OFF
cmake --build build-asan -j "$jobs"
# LeakSanitizer cannot stop llvmpipe's worker threads reliably (it aborts with a
# fatal error), so leaks are not checked here; ASan and UBSan still are.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit
