#!/usr/bin/env bash
# The real program under Xvfb (an X server without a GPU), started as a player starts it:
#   first frame      launch to the first picture put on the screen (the program reports it with
#                    HESHUAN_REPORT_TIMES set)
#   start-up         launch to the size menu (its first wait for the player), wall clock; and
#                    from the first frame to that menu against the virtual time the headless
#                    start-up benchmark takes between the same two moments. The virtual clock
#                    cannot see what comes before the first frame (starting the process, loading
#                    the libraries, connecting to the X server, opening the window), which the
#                    first-frame figure measures on its own; from there on every wait of the
#                    start-up is on both clocks.
#   peak RSS, threads, and idle CPU over a few seconds in the size menu
#   --version        the mean wall time of the program printing its version (dynamic loading)
#
# Usage: bench/sdl_startup.sh [BUILD_DIR]   (default: build). Needs Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/heshuan
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

now_ms() { date +%s%3N; }

display=${XVFB_DISPLAY:-":$((90 + RANDOM % 400))"}  # XVFB_DISPLAY=:N picks one
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.05
done

idle_seconds=${IDLE_SECONDS:-3}
runs=${RUNS:-3}
for run in $(seq "$runs"); do
    log=$work/stderr.$run
    start=$(now_ms)
    DISPLAY=$display HESHUAN_REPORT_TIMES=1 XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
        "$program" 2>"$log" &
    game_pid=$!
    for _ in $(seq 400); do
        grep -q "waiting for the player" "$log" && break
        sleep 0.025
    done
    frame=$(sed -n 's/^heshuan: first frame shown at \([0-9]*\) ms$/\1/p' "$log")
    menu=$(sed -n 's/^heshuan: waiting for the player at \([0-9]*\) ms$/\1/p' "$log")
    # A program that does not report (an older build) is measured in the menu all the same.
    if [ -z "$frame" ] || [ -z "$menu" ]; then
        echo "run $run: the program reported no times; measuring after 10 s" >&2
        frame=$start menu=$start
    fi
    ticks=$(getconf CLK_TCK)
    cpu_before=$(awk '{print $14 + $15}' "/proc/$game_pid/stat")
    sleep "$idle_seconds"
    cpu_after=$(awk '{print $14 + $15}' "/proc/$game_pid/stat")
    rss=$(awk '/^VmHWM:/ {print $2}' "/proc/$game_pid/status")
    threads=$(awk '/^Threads:/ {print $2}' "/proc/$game_pid/status")
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=
    awk -v f=$((frame - start)) -v m=$((menu - start)) -v r="$rss" -v t="$threads" \
        -v c=$((cpu_after - cpu_before)) -v hz="$ticks" -v s="$idle_seconds" -v n="$run" 'BEGIN {
        printf "run %d: first frame %d ms, size menu %d ms, peak RSS %.1f MB, threads %d, idle CPU %.2f%% of a core\n",
               n, f, m, r / 1024, t, 100 * c / hz / s }'
    echo "$((menu - start))" >>"$work/menu_ms"
    echo "$((menu - frame))" >>"$work/frame_to_menu_ms"
done

median() { sort -n "$1" | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
virtual=
if [ -x "$build/heshuan_bench" ]; then
    counters=$("$build/heshuan_bench" --benchmark_filter=BM_StartUpToTheMainLoop --benchmark_format=json 2>/dev/null)
    counter() { sed -n "s/.*\"$1\": \([0-9.e+]*\).*/\1/p" <<<"$counters" | head -1; }
    to_menu=$(counter virtual_ms_to_menu)
    to_frame=$(counter virtual_ms_to_first_frame)
    [ -n "$to_menu" ] && [ -n "$to_frame" ] && virtual=$(awk -v m="$to_menu" -v f="$to_frame" 'BEGIN { print m - f }')
fi
wall=$(median "$work/menu_ms")
from_frame=$(median "$work/frame_to_menu_ms")
echo "start-up to the size menu: wall $wall ms from the launch (median)"
if [ -n "$virtual" ]; then
    awk -v w="$from_frame" -v v="$virtual" 'BEGIN {
        printf "first frame to the size menu: wall %d ms (median), virtual %d ms, wall / virtual %.3f\n", w, v, w / v }'
else
    echo "first frame to the size menu: wall $from_frame ms (median); no headless benchmark to compare with"
fi

version_runs=50
start=$(date +%s%N)
for _ in $(seq $version_runs); do "$program" --version >/dev/null; done
end=$(date +%s%N)
awk -v ns=$((end - start)) -v n=$version_runs 'BEGIN { printf "--version: %.1f ms a run\n", ns / n / 1e6 }'
