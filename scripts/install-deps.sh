#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the editor need.
# Safe to run again: apt skips what is already there.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # formatting check (the version is pinned: others format differently)
  clang-format-16
  # tests and benchmarks (melt: the peer that bench/peer/peer_compare runs as a
  # separate process for the side-by-side figures; never linked)
  libgtest-dev libgmock-dev libbenchmark-dev melt
  # the library-graph check of the test command
  python3
  # the JSON Schema check of the assistant's edit tools and the UI's icons
  # (npm packages, installed below)
  nodejs
  # UI
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-qpa-plugins qml6-module-qtquick qml6-module-qtquick-window
  qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qtquick-shapes qml6-module-qttest qt6-svg-dev
  # the smoke test runs the real window under Xvfb (the icons come from npm, below)
  xvfb xauth
  # native file dialogs where no desktop portal answers; the portal dialogs'
  # test runs its own message bus
  zenity dbus-daemon
  # text, images, archives, audio
  libicu-dev libharfbuzz-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-noto-color-emoji
  libcairo2-dev librlottie-dev libpng-dev libjpeg62-turbo-dev libgif-dev
  libarchive-dev libspeexdsp-dev libasound2-dev
  # network, digests, settings, logging
  libcurl4-openssl-dev libssl-dev libtomlplusplus-dev libspdlog-dev libfmt-dev
  libcpp-httplib-dev
  # GPU: EGL + OpenGL ES through Mesa (software renderer when no GPU)
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  # fuzzing (libFuzzer needs clang 16 for libstdc++ 12's std::expected)
  clang-16 libclang-rt-16-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "all packages present"
fi

# Some Node builds bring npm along; Debian's splits it out (and a Node that
# bundles it conflicts with Debian's npm package).
if ! command -v npm >/dev/null; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends npm
fi

# The edit tools' schemas are checked by a real JSON Schema validator (ajv 8,
# draft 2020-12), kept out of the source tree.
AJV_PREFIX=/usr/local/lib/velmora-node
if [ ! -f "$AJV_PREFIX/node_modules/ajv/dist/2020.js" ]; then
  echo "installing ajv@8 into $AJV_PREFIX"
  $SUDO npm install --prefix "$AJV_PREFIX" --no-save --no-audit --no-fund ajv@8
fi

# Lucide icons for the UI (npm package, not committed), at the version the UI uses.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ ! -f "$ROOT/third_party/lucide/node_modules/lucide-static/icons/sparkles.svg" ]; then
  npm install --no-save --no-audit --no-fund --prefix "$ROOT/third_party/lucide" lucide-static@0.525.0
fi
