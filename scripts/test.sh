#!/usr/bin/env bash
# Builds ellipse-envelope and its tests (installing what they need) and runs
# them all.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
TEST_PACKAGES=(xvfb xdotool x11-utils imagemagick tmux libx11-dev)
install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cmake -B build -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
