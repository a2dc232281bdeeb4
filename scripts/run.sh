#!/usr/bin/env bash
# Builds ellipse-envelope (installing what it needs) and runs it with the
# arguments given, in the folder it was called from, so that an export's
# file name is taken from there. It builds in the repository's build-run/
# (Release), apart from the test builds.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/scripts/deps.sh"
install_packages "${BUILD_PACKAGES[@]}" >&2
cmake -B "$repo/build-run" -S "$repo" -DCMAKE_BUILD_TYPE=Release -DELLIPSE_BUILD_TESTS=OFF \
  -DELLIPSE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$repo/build-run" -j"$(nproc)" --target ellipse-envelope >/dev/null
exec "$repo/build-run/ellipse-envelope" "$@"
