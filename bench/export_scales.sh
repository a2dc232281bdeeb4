#!/usr/bin/env bash
# What each export of one turn (628 frames at 0.5) costs at each
# --export-scale: its peak memory (/usr/bin/time -v, the program's own) and
# wall-clock time. A larger scale should cost at most about four times the
# memory of scale 1, plus the picture's own pixels.
# Usage: bench/export_scales.sh [program]   (SCALES="1 2 4 8", FORMATS="png gif svg webp mp4")
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/ellipse-envelope}
read -r -a scales <<< "${SCALES:-1 2 4 8}"
read -r -a formats <<< "${FORMATS:-png gif svg webp mp4}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '%-5s %5s %7s %12s %9s\n' format scale status "peak (KiB)" wall
for format in "${formats[@]}"; do
  for k in "${scales[@]}"; do
    [ "$format" = svg ] && [ "$k" != 1 ] && continue  # needs no scale
    report=$(echo 0.5 | /usr/bin/time -v "$program" --headless --export-scale "$k" \
      --export "$scratch/turn.$format" 2>&1 > /dev/null) && status=0 || status=$?
    peak=$(awk '/Maximum resident/ {print $6}' <<< "$report")
    wall=$(awk '/Elapsed/ {print $8}' <<< "$report")
    printf '%-5s %5s %7s %12s %9s\n' "$format" "$k" "$status" "$peak" "$wall"
  done
done
