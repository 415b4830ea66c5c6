#!/usr/bin/env bash
# Whole-process cost of Corvalo on a real X server: CPU time of the program and of the X
# server over a fixed wall time, at a given sampling period.
#   bench/process-cpu.sh [PERIOD_MS] [SECONDS] [PROGRAM]
# Needs Xvfb (Debian package xvfb). Uses a throwaway home so no user settings are touched.
set -euo pipefail
period=${1:-1000}
seconds=${2:-20}
program=${3:-build/corvalo}

work=$(mktemp -d)
trap 'kill $app $server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/.config/Corvalo"
printf '[Graph]\nRefreshRate=%s\n' "$period" >"$work/.config/Corvalo/Corvalo.conf"

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
sleep 1
HOME=$work XDG_CONFIG_HOME=$work/.config DISPLAY=$display ${EXTRA_ENV:-} "$program" >/dev/null 2>&1 &
app=$!
sleep 3 # past the splash

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
a0=$(ticks $app); s0=$(ticks $server)
sleep "$seconds"
a1=$(ticks $app); s1=$(ticks $server)
awk -v a=$((a1 - a0)) -v s=$((s1 - s0)) -v hz="$hz" -v t="$seconds" -v p="$period" 'BEGIN {
    printf "period %5d ms: program %.2f %%, X server %.2f %%, together %.2f %% of one core\n",
           p, 100 * a / hz / t, 100 * s / hz / t, 100 * (a + s) / hz / t }'
