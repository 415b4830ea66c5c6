#!/usr/bin/env bash
# What Corvalo costs while it watches, beside a classic X11 monitor (xosview) measured at the
# same time: the CPU time of each program and of its own X server (Xvfb, one each, so that
# the servers' work is told apart), read from /proc over rounds of a fixed wall time, and the
# medians of the rounds; then each program's private memory (Private_Dirty).
#   bench/process-cpu.sh [PROGRAM]
# Environment: ROUNDS (3), ROUND_SECONDS (30), CASES (all: "10 100 1000 1000max 10max"; a
# case ending in "max" runs maximised on a 7680x4320 screen). Anything else in the
# environment (QT_XCB_NO_MITSHM, QT_SCALE_FACTOR) reaches Corvalo as it is.
# Installs Xvfb, openbox, xdotool, xosview and xfonts-base (Debian packages) when missing.
set -euo pipefail
program=$(realpath "${1:-build/corvalo}")
rounds=${ROUNDS:-3}
round_seconds=${ROUND_SECONDS:-30}
cases=${CASES:-"10 100 1000 1000max 10max"}

missing=()
for tool in Xvfb:xvfb openbox:openbox xdotool:xdotool xosview:xosview; do
    command -v "${tool%%:*}" >/dev/null 2>&1 || missing+=("${tool#*:}")
done
# xosview draws with the core X fonts.
dpkg-query -W -f='${Status}' xfonts-base 2>/dev/null | grep -q "install ok installed" ||
    missing+=(xfonts-base)
if [ ${#missing[@]} -gt 0 ]; then
    apt=(apt-get)
    [ "$(id -u)" -eq 0 ] || apt=(sudo apt-get)
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# A program just built has pages of its file not yet written out, which smaps counts as the
# program's own dirty memory: write them out first.
sync

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Starts an X server of the given size with a window manager; sets server_pid and display.
start_server() {
    local fifo=$work/display.$RANDOM
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    server_pid=$!
    pids+=("$server_pid")
    for _ in $(seq 50); do [ -s "$fifo" ] && break; sleep 0.1; done
    display=:$(cat "$fifo")
    DISPLAY=$display openbox >/dev/null 2>&1 &
    pids+=("$!")
    sleep 0.5
}

# CPU time in nanoseconds, all threads: the scheduler's own count, finer than the clock ticks
# of /proc/PID/stat.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{sum += $1} END {printf "%.0f\n", sum}'; }
private_kib() { awk '/^Private_Dirty/ {sum += $2} END {print sum}' "/proc/$1/smaps_rollup"; }
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

printf '%-14s %9s %9s %9s   %9s %9s %9s   %7s   %s\n' case corvalo "X server" together \
    xosview "X server" together ratio "private memory (Corvalo, xosview)"
for case in $cases; do
    period=${case%max}
    screen=1280x800x24
    [ "$case" != "$period" ] && screen=7680x4320x24

    start_server "$screen"
    corvalo_server=$server_pid corvalo_display=$display
    home=$work/home.$case
    mkdir -p "$home/Corvalo"
    printf '[Graph]\nRefreshRate=%s\n' "$period" >"$home/Corvalo/Corvalo.conf"
    DISPLAY=$corvalo_display XDG_CONFIG_HOME=$home "$program" >"$work/corvalo.log" 2>&1 &
    corvalo=$!
    pids+=("$corvalo")

    start_server 1280x800x24
    xosview_server=$server_pid
    DISPLAY=$display xosview >/dev/null 2>&1 &
    xosview=$!
    pids+=("$xosview")

    sleep 3 # past the splash
    kill -0 $corvalo 2>/dev/null || { echo "corvalo did not start:"; cat "$work/corvalo.log"; exit 1; }
    if [ "$case" != "$period" ]; then
        # Maximise the main window: a double click on its title bar.
        window=$(DISPLAY=$corvalo_display xdotool search --onlyvisible --name '^Corvalo$' | tail -1)
        read -r x y < <(DISPLAY=$corvalo_display xwininfo -id "$window" |
            awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
        DISPLAY=$corvalo_display xdotool mousemove $((x + 100)) $((y - 10)) click --repeat 2 --delay 80 1
        sleep 1
        width=$(DISPLAY=$corvalo_display xwininfo -id "$window" | awk '/Width:/ {print $2}')
        [ "$width" -gt 7000 ] || { echo "the main window did not maximise (width $width)"; exit 1; }
    fi
    # Measured once the graph has filled (100 samples), as it then runs all day: while it
    # fills, each trace ends in a line up the plot's whole height that moves at every tick.
    sleep $((5 + period * 100 / 1000))

    : >"$work/rounds"
    for _ in $(seq "$rounds"); do
        a0=$(cpu_ns $corvalo) s0=$(cpu_ns $corvalo_server) x0=$(cpu_ns $xosview) y0=$(cpu_ns $xosview_server)
        sleep "$round_seconds"
        a1=$(cpu_ns $corvalo) s1=$(cpu_ns $corvalo_server) x1=$(cpu_ns $xosview) y1=$(cpu_ns $xosview_server)
        echo "$((a1 - a0)) $((s1 - s0)) $((x1 - x0)) $((y1 - y0))" >>"$work/rounds"
    done
    percent() { awk -v c="$1" '{print 100 * $c / 1e9 / '"$round_seconds"'}' "$work/rounds" | median; }
    together() { awk -v c="$1" -v d="$2" '{print 100 * ($c + $d) / 1e9 / '"$round_seconds"'}' "$work/rounds" | median; }
    ca=$(percent 1) cs=$(percent 2) ct=$(together 1 2)
    xa=$(percent 3) xs=$(percent 4) xt=$(together 3 4)
    memory="$(private_kib $corvalo) kB, $(private_kib $xosview) kB"
    ratio=$(awk -v c="$ct" -v x="$xt" 'BEGIN { if (x > 0) printf "%.2f", c / x; else print "-" }')
    printf '%-14s %8.3f%% %8.3f%% %8.3f%%   %8.3f%% %8.3f%% %8.3f%%   %7s   %s\n' "$case ms" \
        "$ca" "$cs" "$ct" "$xa" "$xs" "$xt" "$ratio" "$memory"

    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    pids=()
done
