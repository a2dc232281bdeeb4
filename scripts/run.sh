#!/usr/bin/env bash
# Builds ellipse-envelope (installing what it needs) and runs it with the
# arguments given. It builds in build-run/ (Release), apart from the test
# builds.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
install_packages "${BUILD_PACKAGES[@]}" >&2
cmake -B build-run -S . -DCMAKE_BUILD_TYPE=Release -DELLIPSE_BUILD_TESTS=OFF \
  -DELLIPSE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-run -j"$(nproc)" --target ellipse-envelope >/dev/null
exec build-run/ellipse-envelope "$@"
