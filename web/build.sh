#!/usr/bin/env bash
# Builds the web page into build-web/page (index.html, ellipse-envelope.js,
# ellipse-envelope.wasm), installing the toolchain when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
install_packages emscripten g++ zlib1g-dev console-setup-linux cmake make
# Emscripten's optimiser needs the JavaScript modules that Debian keeps here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S web -B build-web -DCMAKE_BUILD_TYPE=Release
cmake --build build-web -j"$(nproc)"
echo "Built build-web/page"
