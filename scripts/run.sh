#!/usr/bin/env bash
# Installs what is needed, builds the editor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON
cmake --build build -j "$(nproc)" --target velmora-desktop
exec ./build/apps/velmora-desktop/velmora-desktop
