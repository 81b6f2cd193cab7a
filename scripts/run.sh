#!/usr/bin/env bash
# Installs what is needed, builds the editor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Warnings do not stop this build: the test command holds the code to them,
# and a warning of another compiler must not keep the editor from starting.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target velmora-desktop
exec ./build/apps/velmora-desktop/velmora-desktop
