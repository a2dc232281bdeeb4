#!/usr/bin/env bash
# Builds ellipse-envelope and its tests (installing what they need) and runs
# them all.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
TEST_PACKAGES=(xvfb xdotool x11-utils imagemagick tmux)
WEB_TEST_PACKAGES=(emscripten chromium nodejs python3)
command -v npm > /dev/null || WEB_TEST_PACKAGES+=(npm)  # some Node.js packages carry their own
install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"
cmake -B build -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
# The web page: built with emscripten, served on 127.0.0.1 and driven in
# headless Chromium, its pictures compared with the native program's.
web/build.sh
(cd web/test && npm ci --no-audit --no-fund)
node web/test/browser_test.mjs build-web/page build/ellipse-envelope
