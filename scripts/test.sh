#!/usr/bin/env bash
# Builds ellipse-envelope and its tests (installing what they need) and runs
# them all: the plain build, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short fuzzing run of the number reader, and
# the web page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
TEST_PACKAGES=(xvfb xdotool x11-utils imagemagick tmux libx11-dev clang-14 libclang-rt-14-dev
  python3-pygame)  # pygame: the frame benchmark's comparison (bench/)
WEB_TEST_PACKAGES=(emscripten chromium nodejs python3)
command -v npm > /dev/null || WEB_TEST_PACKAGES+=(npm)  # some Node.js packages carry their own
install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"
cmake -B build -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# Sanitizers: every unit and end-to-end test again. Reports go to files so
# that one in a child process (the program run by a test) is not lost; any
# report fails the stage, leaks at exit included.
cmake -B build-asan -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DELLIPSE_SANITIZE=ON \
  -DELLIPSE_BUILD_BENCHMARKS=OFF
cmake --build build-asan -j"$(nproc)"
reports="$PWD/build-asan/sanitizer-reports"
rm -rf "$reports" && mkdir -p "$reports"
status=0
ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:log_path=$reports/asan" \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan" \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)" || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  cat "$reports"/*
  echo "sanitizer reports found (above)" >&2
  status=1
fi
[ "$status" -eq 0 ] || exit "$status"

# Fuzzing the number reader for a while, from the committed seeds (new
# inputs go to a scratch corpus, not into the repository).
CC=clang-14 CXX=clang++-14 cmake -B build-fuzz -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DELLIPSE_FUZZ=ON -DELLIPSE_BUILD_TESTS=OFF -DELLIPSE_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz -j"$(nproc)" --target number_reader_fuzzer
rm -rf build-fuzz/corpus && mkdir -p build-fuzz/corpus
if ! build-fuzz/fuzz/number_reader_fuzzer -max_total_time="${FUZZ_SECONDS:-60}" -max_len=256 \
  -print_final_stats=1 build-fuzz/corpus fuzz/corpus/reader >build-fuzz/fuzz.log 2>&1; then
  tail -n 60 build-fuzz/fuzz.log
  echo "the number reader fuzzer found a fault (above)" >&2
  exit 1
fi
grep -E '^Done [0-9]+ runs' build-fuzz/fuzz.log

# The web page: built with emscripten, served on 127.0.0.1 and driven in
# headless Chromium, its pictures compared with the native program's.
web/build.sh
(cd web/test && npm ci --no-audit --no-fund)
node web/test/browser_test.mjs build-web/page build/ellipse-envelope
echo "stages: 4 passed, 0 failed"  # plain, sanitizers, fuzzing, browser
