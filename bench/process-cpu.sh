#!/usr/bin/env bash
# What Corvalo costs while it watches, measured side by side with a classic X11 monitor
# (xosview) at the same sampling period and with a floor program (corvalo_floor: the same
# wake-ups, /proc reads and one column of pixels a tick on plain xcb, the least such a
# monitor can cost here). Each program runs on an X server of its own (Xvfb with openbox), so
# that the servers' work is told apart; the CPU time of each program and its server is read
# from schedstat over rounds of a fixed wall time, the three in the same rounds. Printed: the
# medians of the rounds, the per-round ratios Corvalo/xosview and Corvalo/floor (median and
# spread, lowest to highest), and each program's private memory (Private_Dirty).
#   bench/process-cpu.sh [PROGRAM [FLOOR]]      (build/corvalo, build/bench/corvalo_floor)
# Environment: ROUNDS (5), ROUND_SECONDS (20), CASES ("1000 100 100max 100jump"). A case is a
# period in ms; "max" runs Corvalo maximised on a 7680x4320 screen (and the floor in a window
# of that size); "jump" gives Corvalo a CPU figure that jumps between 0 and 100 % at every
# sample, from a /proc tree (CORVALO_PROC_ROOT) whose stat file is rewritten in place after
# each read. Anything else in the environment (QT_XCB_NO_MITSHM, QT_SCALE_FACTOR) reaches
# Corvalo as it is. Installs Xvfb, openbox, xdotool, x11-utils, xosview and xfonts-base
# (Debian packages) when missing.
set -euo pipefail
program=$(realpath "${1:-build/corvalo}")
floor=$(realpath "${2:-$(dirname "$program")/bench/corvalo_floor}")
rounds=${ROUNDS:-5}
round_seconds=${ROUND_SECONDS:-20}
cases=${CASES:-"1000 100 100max 100jump"}
[ -x "$floor" ] || { echo "no floor program at $floor (build the target corvalo_floor)" >&2; exit 1; }

missing=()
for tool in Xvfb:xvfb openbox:openbox xdotool:xdotool xwininfo:x11-utils xosview:xosview; do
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
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    pids=()
}
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    stop_all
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

# A /proc tree for Corvalo whose CPU figure jumps: after every `per` reads of its stat file
# the file is rewritten in place (same length), all the new time either busy or idle in turn.
# Memory figures are copied once. Sets writer_pid.
start_jumping_proc() {
    local root=$1 per=$2
    mkdir -p "$root/self"
    cp /proc/meminfo /proc/cpuinfo "$root/"
    cp /proc/self/statm "$root/self/statm"
    python3 - "$root/stat" "$per" "$(nproc)" <<'EOF' &
import ctypes, os, sys
path, per, cpus = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
libc = ctypes.CDLL(None, use_errno=True)
busy = idle = 10**12  # keeps every number the same length for years of rewrites
def write(step):
    global busy, idle
    if step % 2: busy += 100 * cpus
    else: idle += 100 * cpus
    line = lambda name, n: f"{name} {busy // n} 0 0 {idle // n} 0 0 0 0 0 0\n"
    text = line("cpu ", 1) + "".join(line(f"cpu{i}", cpus) for i in range(cpus))
    text += "intr 0\nctxt 0\nbtime 0\nprocesses 1\nprocs_running 1\nprocs_blocked 0\n"
    with open(path, "r+" if os.path.exists(path) else "w") as f:
        f.write(text)
        f.truncate()
write(0)
fd = libc.inotify_init()
libc.inotify_add_watch(fd, path.encode(), 0x1)  # IN_ACCESS
reads, step = 0, 0
while True:
    os.read(fd, 4096)  # one or more reads of the file, merged
    reads += 1
    if reads % per == 0:
        step += 1
        write(step)
EOF
    writer_pid=$!
    pids+=("$writer_pid")
    for _ in $(seq 50); do [ -s "$root/stat" ] && break; sleep 0.1; done
}

# CPU time in nanoseconds, all threads: the scheduler's own count, finer than the clock ticks
# of /proc/PID/stat.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{sum += $1} END {printf "%.0f\n", sum}'; }
private_kib() { awk '/^Private_Dirty/ {sum += $2} END {print sum}' "/proc/$1/smaps_rollup"; }
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# "median (lowest-highest)" of a column of numbers.
spread() {
    sort -g | awk '{v[NR] = $1} END {printf "%.2f (%.2f-%.2f)", v[int((NR + 1) / 2)], v[1], v[NR]}'
}

printf '%-9s %10s %10s %20s %10s %20s   %s\n' case "Corvalo+X" "xosview+X" "Corvalo/xosview" \
    "floor+X" "Corvalo/floor" "private memory (Corvalo, xosview, floor)"
for case in $cases; do
    period=${case%max}
    period=${period%jump}
    screen=1280x800x24 floor_size="338 138"
    case $case in *max) screen=7680x4320x24 floor_size="7680 4320" ;; esac

    start_server "$screen"
    corvalo_server=$server_pid corvalo_display=$display
    home=$work/home.$case
    mkdir -p "$home/Corvalo"
    printf '[Graph]\nRefreshRate=%s\n' "$period" >"$home/Corvalo/Corvalo.conf"
    proc_root=''
    if [ "$case" != "${case%jump}" ]; then
        proc_root=$work/proc.$case
        # Corvalo reads the processors every 500 ms; a sample takes the latest reading.
        start_jumping_proc "$proc_root" $(((period + 499) / 500))
    fi
    DISPLAY=$corvalo_display XDG_CONFIG_HOME=$home CORVALO_PROC_ROOT=$proc_root \
        "$program" >"$work/corvalo.log" 2>&1 &
    corvalo=$!
    pids+=("$corvalo")

    start_server 1280x800x24
    xosview_server=$server_pid
    DISPLAY=$display xosview -xrm "xosview*samplesPerSec: $((1000 / period))" >/dev/null 2>&1 &
    xosview=$!
    pids+=("$xosview")

    start_server "$screen"
    floor_server=$server_pid
    # shellcheck disable=SC2086 # two numbers
    DISPLAY=$display "$floor" "$period" $floor_size >/dev/null 2>&1 &
    floor_pid=$!
    pids+=("$floor_pid")

    sleep 3 # past the splash
    kill -0 $corvalo 2>/dev/null || { echo "corvalo did not start:"; cat "$work/corvalo.log"; exit 1; }
    kill -0 $floor_pid 2>/dev/null || { echo "the floor program did not start"; exit 1; }
    if [ "$case" != "${case%max}" ]; then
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
        a0=$(cpu_ns $corvalo) s0=$(cpu_ns $corvalo_server) x0=$(cpu_ns $xosview)
        y0=$(cpu_ns $xosview_server) f0=$(cpu_ns $floor_pid) g0=$(cpu_ns $floor_server)
        sleep "$round_seconds"
        a1=$(cpu_ns $corvalo) s1=$(cpu_ns $corvalo_server) x1=$(cpu_ns $xosview)
        y1=$(cpu_ns $xosview_server) f1=$(cpu_ns $floor_pid) g1=$(cpu_ns $floor_server)
        echo "$((a1 - a0 + s1 - s0)) $((x1 - x0 + y1 - y0)) $((f1 - f0 + g1 - g0))" >>"$work/rounds"
    done
    percent() { awk -v c="$1" '{print 100 * $c / 1e9 / '"$round_seconds"'}' "$work/rounds" | median; }
    ratio() { awk -v a="$1" -v b="$2" '$b > 0 {print $a / $b}' "$work/rounds" | spread; }
    memory="$(private_kib $corvalo) kB, $(private_kib $xosview) kB, $(private_kib $floor_pid) kB"
    printf '%-9s %9.3f%% %9.3f%% %20s %9.3f%% %20s   %s\n' "$case" "$(percent 1)" "$(percent 2)" \
        "$(ratio 1 2)" "$(percent 3)" "$(ratio 1 3)" "$memory"
    stop_all
done
