#!/usr/bin/env bash
# The window's CPU time (user + system, all threads: /proc/PID/stat, and
# the finer schedstat) as a share of one core,
# on an Xvfb of 1366 x 768 (no graphics card): ten seconds of the animation
# and five of the final picture waiting for Esc, at --scale 1, --scale 3
# (which falls back to the largest that fits) and --fullscreen --fit.
# Usage: bench/window_cpu.sh ROUNDS NAME=ENV:PROGRAM...  (ENV may be empty or VAR=VALUE), e.g.
#   bench/window_cpu.sh 3 surface=:build/ellipse-envelope renderer=SDL_RENDER_DRIVER=software:build/ellipse-envelope
# The variants take turns, round after round; one line a sample.
set -uo pipefail
rounds=$1; shift
exec {ready}<> <(:)
Xvfb -displayfd "$ready" -screen 0 1366x768x24 -nolisten tcp -noreset 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
read -r -t 10 number <&"$ready"
export DISPLAY=:$number
ns() { cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {printf "%.0f\n", s}'; }
ticks() { awk '{print $14 + $15}' /proc/"$1"/stat; }
hz=$(getconf CLK_TCK)
for ((r = 1; r <= rounds; r++)); do
  for v in "$@"; do
    name=${v%%=*}; rest=${v#*=}; env=${rest%%:*}; program=${rest#*:}
    for mode in scale1 scale3 fit; do
      case $mode in scale1) args="--scale 1" ;; scale3) args="--scale 3" ;; fit) args="--fullscreen --fit" ;; esac
      echo 0.5 | env $env "$program" $args > /dev/null 2>&1 &
      pid=$!
      window=$(xdotool search --sync --onlyvisible --name '^ellipse-envelope' | tail -1)
      sleep 1
      a0=$(ns $pid); t0=$(ticks $pid); sleep 10; a1=$(ns $pid); t1=$(ticks $pid)
      xdotool windowfocus --sync "$window" key space 2> /dev/null; sleep 1
      w0=$(ns $pid); sleep 5; w1=$(ns $pid)
      xdotool key Escape 2> /dev/null; sleep 0.3; kill $pid 2> /dev/null; wait $pid 2> /dev/null
      awk -v n="$name" -v m=$mode -v a=$((a1 - a0)) -v t=$((t1 - t0)) -v hz="$hz" -v w=$((w1 - w0)) \
        'BEGIN {printf "%s %s animating %.2f %% (stat %.1f %%) waiting %.3f %%\n", n, m, 100 * a / 1e10, 100 * t / hz / 10, 100 * w / 5e9}'
    done
  done
done
