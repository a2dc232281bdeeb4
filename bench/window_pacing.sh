#!/usr/bin/env bash
# Measures what the window costs the processor: the CPU time (user + system)
# that the program uses per second of wall-clock time, during the animation
# at the default pause and at the final picture while it waits for Esc.
# Runs against its own Xvfb. Usage: bench/window_pacing.sh [program] [scale...]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/ellipse-envelope}
shift || true
scales=("${@:-1}")
seconds=${SECONDS_PER_SAMPLE:-5}

# A screen that holds scale 3 (1920 x 1440): a scale larger than the screen
# falls back to the largest that fits.
exec {ready}<> <(:)
Xvfb -displayfd "$ready" -screen 0 2560x1600x24 -nolisten tcp -noreset 2>/dev/null &
xvfb=$!
# The program first: it would be left behind by a server gone under it.
trap '[ -n "${run:-}" ] && kill $run 2>/dev/null && wait $run; kill $xvfb 2>/dev/null; true' EXIT
read -r -t 10 number <&"$ready"
export DISPLAY=:$number

# Nanoseconds that all of process $1's threads have spent on a processor.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{sum += $1} END {printf "%.0f\n", sum}'; }

# Percent of one core used over the next $seconds seconds by process $1 and,
# in the same interval, by the X server (what the program hands it to do
# counts too): "PROGRAM XSERVER".
sample() {
  local before after xBefore xAfter
  before=$(cpu_ns "$1")
  xBefore=$(cpu_ns $xvfb)
  sleep "$seconds"
  after=$(cpu_ns "$1")
  xAfter=$(cpu_ns $xvfb)
  awk -v d=$((after - before)) -v x=$((xAfter - xBefore)) -v s="$seconds" \
    'BEGIN {printf "%.2f %.2f\n", 100 * d / (s * 1e9), 100 * x / (s * 1e9)}'
}

for scale in "${scales[@]}"; do
  echo 0.5 | "$program" --scale "$scale" >/dev/null &
  run=$!
  window=$(xdotool search --sync --name '^ellipse-envelope$' | head -1)
  sleep 1
  read -r animation xAnimation < <(sample $run)
  xdotool windowfocus --sync "$window" key space
  sleep 1
  read -r waiting xWaiting < <(sample $run)
  xdotool key Escape
  wait $run
  run=
  printf 'scale %d: animation %s %% of a core, final picture waiting for Esc %s %%' \
    "$scale" "$animation" "$waiting"
  printf ' (X server: animation %s %%, waiting %s %%)\n' "$xAnimation" "$xWaiting"
done
