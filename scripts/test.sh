#!/usr/bin/env bash
# Builds ellipse-envelope and its tests (installing what they need) and runs
# them in stages:
#
#   scripts/test.sh [STAGE...]     the named stages in order; all when none
#
#   unit     the plain build in build/: every unit and end-to-end test
#   asan     the same suite under AddressSanitizer and UBSan, in build-asan/
#   fuzz     a short fuzzing run of the number reader, in build-fuzz/
#   browser  the web page in headless Chromium, built in build-web/
#   install  cmake --install and the .deb, each installed, run and checked
#            (scripts/install_check.sh; the page goes in when built), and
#            scripts/run.sh called from another folder
#   windows  the Windows exe cross-compiled in build-windows/ (scripts/
#            windows.sh), its unit tests under wine, and the program under
#            wine against the Linux one (scripts/windows_check.sh)
#
# The unit and asan stages fail when they find no test to run.
#
# A failed stage does not stop the others; the last line sums up what ran,
# "stages: N passed, N failed", and the status is non-zero when any failed.
#
# A stage is a shell function named stage_NAME that fails on its first
# failing command (it runs in a subshell under set -e); to add one, write the
# function and put its name in ALL_STAGES.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

ALL_STAGES=(unit asan fuzz browser install windows)
TEST_PACKAGES=(xvfb xdotool evilwm x11-utils imagemagick tmux libx11-dev librsvg2-bin
  python3-pygame)  # pygame: the frame benchmark's comparison (bench/)
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
WEB_TEST_PACKAGES=(emscripten chromium nodejs python3)
command -v npm > /dev/null || WEB_TEST_PACKAGES+=(npm)  # some Node.js packages carry their own
# man renders the page, desktop-file-validate checks the entry, dpkg-dev's
# dpkg-shlibdeps finds the package's dependencies, lintian judges it; Xvfb
# and xdotool give the installed program's window a display and its Esc.
INSTALL_PACKAGES=(man-db desktop-file-utils dpkg-dev lintian xvfb xdotool)
JOBS="${JOBS:-$(nproc)}"  # parallel build and test jobs

# The plain build; the browser stage also compares against its program.
# Tests and benchmarks are asked for by name, since a cache configured
# without them (the install line's) would keep them out.
build_plain() {
  cmake -B build -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DELLIPSE_BUILD_TESTS=ON \
    -DELLIPSE_BUILD_BENCHMARKS=ON
  cmake --build build -j"$JOBS" "$@"
}

stage_unit() {
  install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  build_plain
  ctest --test-dir build --output-on-failure --no-tests=error -j"$JOBS"
}

# Reports go to files so that one in a child process (the program run by a
# test) is not lost; any report fails the stage, leaks at exit included.
stage_asan() {
  install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  cmake -B build-asan -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DELLIPSE_SANITIZE=ON \
    -DELLIPSE_BUILD_TESTS=ON -DELLIPSE_BUILD_BENCHMARKS=OFF
  cmake --build build-asan -j"$JOBS"
  local reports="$PWD/build-asan/sanitizer-reports"
  rm -rf "$reports" && mkdir -p "$reports"
  local status=0
  ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:log_path=$reports/asan" \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan" \
    ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$JOBS" || status=$?
  if [ -n "$(ls -A "$reports")" ]; then
    cat "$reports"/*
    echo "sanitizer reports found (above)" >&2
    status=1
  fi
  return "$status"
}

# From the committed seeds; new inputs go to a scratch corpus, not into the
# repository.
stage_fuzz() {
  install_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
  CC=clang-14 CXX=clang++-14 cmake -B build-fuzz -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DELLIPSE_FUZZ=ON -DELLIPSE_BUILD_TESTS=OFF -DELLIPSE_BUILD_BENCHMARKS=OFF
  cmake --build build-fuzz -j"$JOBS" --target number_reader_fuzzer
  rm -rf build-fuzz/corpus && mkdir -p build-fuzz/corpus
  if ! build-fuzz/fuzz/number_reader_fuzzer -max_total_time="${FUZZ_SECONDS:-60}" -max_len=256 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/ build-fuzz/corpus fuzz/corpus/reader \
    >build-fuzz/fuzz.log 2>&1; then
    tail -n 60 build-fuzz/fuzz.log
    echo "the number reader fuzzer found a fault (above; the input is in build-fuzz/crash-*)" >&2
    return 1
  fi
  grep -E '^Done [0-9]+ runs' build-fuzz/fuzz.log
}

# Built with emscripten, served on 127.0.0.1 and driven in headless Chromium,
# its pictures compared with the native program's.
stage_browser() {
  install_packages "${BUILD_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"
  build_plain --target ellipse-envelope ellipse_make_icon
  ELLIPSE_NATIVE_BUILD=build web/build.sh
  (cd web/test && npm ci --no-audit --no-fund)
  node web/test/browser_test.mjs build-web/page build/ellipse-envelope
}

# The Linux program is the reference that the Windows one's files and
# window are compared with.
stage_windows() {
  install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  . scripts/windows.sh
  . scripts/windows_check.sh
  build_plain --target ellipse-envelope
  windows_build "$PWD/build-windows" "$PWD"
  windows_check "$PWD/build-windows" "$PWD/build/ellipse-envelope"
}

# scripts/run.sh, called from another folder, runs the program there: the
# export lands in that folder and none in the repository.
check_run_script() {
  local repo=$PWD here status=0
  here=$(mktemp -d)
  (cd "$here" && echo 0.5 | "$repo/scripts/run.sh" --headless --frames 1 --export run-check.png \
    > /dev/null) || status=1
  if [ ! -s "$here/run-check.png" ]; then
    echo "scripts/run.sh did not export into the folder it was called from" >&2
    status=1
  fi
  if [ -e run-check.png ]; then
    echo "scripts/run.sh exported into the repository" >&2
    rm -f run-check.png
    status=1
  fi
  rm -rf "$here"
  return "$status"
}

stage_install() {
  install_packages "${BUILD_PACKAGES[@]}" "${INSTALL_PACKAGES[@]}"
  build_plain  # cpack builds everything anyway (its preinstall step)
  scripts/install_check.sh build
  check_run_script
}

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=("${ALL_STAGES[@]}")
for name in "${stages[@]}"; do
  if ! declare -F "stage_$name" > /dev/null; then
    echo "scripts/test.sh: no stage \"$name\" (stages: ${ALL_STAGES[*]})" >&2
    exit 2
  fi
done

passed=0
failed=0
summary=()
for name in "${stages[@]}"; do
  echo "=== stage $name"
  (set -e; "stage_$name")
  status=$?
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    summary+=("$name: passed")
  else
    failed=$((failed + 1))
    summary+=("$name: FAILED (status $status)")
  fi
done
printf '%s\n' "${summary[@]}"
echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
