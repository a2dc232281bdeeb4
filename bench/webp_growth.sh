#!/usr/bin/env bash
# What the WebP export costs against the run's length: wall-clock and CPU
# time (the encoding runs on several threads), time per frame, peak memory
# and the file's size, at 628, 6,284 and 62,840 frames (one, ten and a
# hundred turns). Several programs are taken in turn at each length, so that
# the machine's load falls on them alike. The per-frame time should stay the
# same from the shortest run to the longest, and the peak flat.
# Usage: bench/webp_growth.sh [program...]   (COUNTS="628 6284" for others)
set -euo pipefail
cd "$(dirname "$0")/.."
programs=("${@:-build/ellipse-envelope}")
peak=build/tests/peak_rss  # built with the tests: a child's own peak memory
read -r -a counts <<< "${COUNTS:-628 6284 62840}"
[ -x "$peak" ] || { echo "needs $peak (build the tests)" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One export: "FRAMES PROGRAM wall cpu per-frame peak bytes".
measure() {
  local program=$1 frames=$2 TIMEFORMAT='%R %U %S' real user system rss bytes
  { time (echo 0.5 | "$peak" "$program" --headless --frames "$frames" \
    --export "$scratch/run.webp" >/dev/null 2>"$scratch/rss"); } 2>"$scratch/time"
  read -r real user system < "$scratch/time"
  rss=$(sed -n 's/^peak_rss_kb=//p' "$scratch/rss")
  bytes=$(stat -c %s "$scratch/run.webp")
  rm -f "$scratch/run.webp"
  awk -v p="$program" -v f="$frames" -v r="$real" -v u="$user" -v s="$system" -v k="$rss" -v b="$bytes" \
    'BEGIN {printf "%6d frames  %-32s %8.2f s wall %8.2f s CPU %7.3f ms a frame %7.1f MiB peak %10d bytes\n",
            f, p, r, u + s, 1000 * r / f, k / 1024, b}'
}

for frames in "${counts[@]}"; do
  for program in "${programs[@]}"; do measure "$program" "$frames"; done
done
