#!/usr/bin/env bash
# Measures what the window costs the processor: the CPU time (user + system)
# that the program uses per second of wall-clock time, during the animation
# at the default pause and at the final picture while it waits for Esc.
# Runs against its own Xvfb. Usage: bench/window_pacing.sh [program[,program...]] [scale...]
# With ROUNDS=N each program is measured N times over, the programs taking
# turns, and the medians follow: programs compared in the same run share
# whatever else the machine is doing.
set -euo pipefail
cd "$(dirname "$0")/.."
IFS=, read -r -a programs <<< "${1:-build/ellipse-envelope}"
shift || true
scales=("${@:-1}")
seconds=${SECONDS_PER_SAMPLE:-5}
rounds=${ROUNDS:-1}

# A screen that holds scale 3 (1920 x 1440): a scale larger than the screen
# falls back to the largest that fits.
exec {ready}<> <(:)
Xvfb -displayfd "$ready" -screen 0 2560x1600x24 -nolisten tcp -noreset 2>/dev/null &
xvfb=$!
# The program first: it would be left behind by a server gone under it.
results=$(mktemp)
trap '[ -n "${run:-}" ] && kill $run 2>/dev/null && wait $run; kill $xvfb 2>/dev/null; rm -f "$results"; true' EXIT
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

# One sample of program $1 at scale $2, into animation, waiting, xAnimation
# and xWaiting.
measure() {
  local window
  echo 0.5 | "$1" --scale "$2" >/dev/null &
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
}

report() {
  printf '%s scale %d: animation %s %% of a core, final picture waiting for Esc %s %%' \
    "$1" "$2" "$3" "$4"
  printf ' (X server: animation %s %%, waiting %s %%)\n' "$5" "$6"
}

for ((round = 1; round <= rounds; ++round)); do
  for program in "${programs[@]}"; do
    for scale in "${scales[@]}"; do
      measure "$program" "$scale"
      report "$program" "$scale" "$animation" "$waiting" "$xAnimation" "$xWaiting"
      echo "$program $scale $animation $waiting $xAnimation $xWaiting" >> "$results"
    done
  done
done

# The median of the numbers on standard input.
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

if ((rounds > 1)); then
  echo "medians of $rounds rounds:"
  for program in "${programs[@]}"; do
    for scale in "${scales[@]}"; do
      values=()
      for column in 3 4 5 6; do
        values+=("$(awk -v p="$program" -v s="$scale" -v c=$column '$1 == p && $2 == s {print $c}' \
          "$results" | median)")
      done
      report "$program" "$scale" "${values[@]}"
    done
  done
fi
