#!/usr/bin/env bash
# Builds ellipse-envelope (installing what it needs) and runs it with the
# arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
install_packages "${BUILD_PACKAGES[@]}" >&2
cmake -B build -S . -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target ellipse-envelope >/dev/null
exec build/ellipse-envelope "$@"
