#!/usr/bin/env bash
# Whole-process timings of the headless program against pygame drawing the
# same frames (bench/pygame_frames.py, Debian's python3-pygame, SDL's dummy
# video driver), taken in turn in one run so that the machine's load falls
# on both alike: the full cycle of 6,284 frames each way, and the program
# alone for 62,840 frames. Prints the median and the range of each, and the
# ratio of the medians. Usage: bench/pygame_comparison.sh [program] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/ellipse-envelope}
runs=${2:-9}
python=/usr/bin/python3  # Debian's, where python3-pygame is installed
PYGAME_HIDE_SUPPORT_PROMPT=1 "$python" -c 'import pygame' 2>/dev/null || { echo "needs python3-pygame" >&2; exit 1; }

# Milliseconds that the command takes from start to end.
millis() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000)) | awk '{printf "%.1f\n", $1 / 1000}'
}
ours() { echo 0.5 | "$program" --headless --frames "$1"; }
theirs() { SDL_VIDEODRIVER=dummy "$python" bench/pygame_frames.py 0.5 "$1"; }

declare -a cycle pygame long
for ((i = 0; i < runs; i++)); do
  cycle+=("$(millis ours 6284)")
  pygame+=("$(millis theirs 6284)")
  long+=("$(millis ours 62840)")
done

# "median (min to max)" of the arguments.
summary() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {printf "%.1f ms (%.1f to %.1f)", v[int((NR + 1) / 2)], v[1], v[NR]}'; }
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

echo "runs: $runs, each taken in turn"
echo "program, 6,284 frames (the full cycle): $(summary "${cycle[@]}")"
echo "pygame,  6,284 frames (the same frames): $(summary "${pygame[@]}")"
echo "program, 62,840 frames:                 $(summary "${long[@]}")"
awk -v a="$(median "${pygame[@]}")" -v b="$(median "${cycle[@]}")" \
  'BEGIN {printf "pygame / program, full cycle: %.1f x\n", a / b}'
awk -v t="$(median "${long[@]}")" 'BEGIN {printf "program, 62,840 frames: %.0f frames a second\n", 62840 / (t / 1000)}'
