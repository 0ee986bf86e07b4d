#!/usr/bin/env bash
# CPU seconds the program uses over 10 seconds of waiting for input (target: under 0.5 s).
# Runs build/heshuan on a private Xvfb display (or SDL's dummy driver with --dummy), lets it
# start for 2 s, then reads its user + system time from /proc over the next 10 s.
set -euo pipefail
cd "$(dirname "$0")/../.."
program=${HESHUAN_PROGRAM:-build/heshuan}
seconds=${HESHUAN_IDLE_SECONDS:-10}
xvfb_pid=""
if [ "${1:-}" = "--dummy" ]; then
  export SDL_VIDEODRIVER=dummy
else
  display=":$((RANDOM % 400 + 100))"
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  sleep 1
fi
export SDL_AUDIODRIVER=dummy
"$program" >/dev/null 2>&1 &
pid=$!
cleanup() { kill "$pid" 2>/dev/null || true; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v a="$after" -v b="$before" -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle CPU: %.3f s over %d s (%.2f%% of one core)\n", (a - b) / hz, s, (a - b) / hz / s * 100 }'
