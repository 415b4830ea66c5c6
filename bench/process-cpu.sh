#!/usr/bin/env bash
# What Corvalo costs while it watches, measured side by side with a classic X11 monitor
# (xosview) at the same sampling period and with a floor program (corvalo_floor: the same
# wake-ups, /proc reads and one column of pixels a tick on plain xcb, the least such a
# monitor can cost here). Each program runs on an X server of its own (Xvfb with openbox), so
# that the servers' work is told apart; the CPU time of each program and its server is read
# from schedstat over rounds of a fixed wall time, all of a case's programs in the same rounds.
# A round has two halves, each with the programs started afresh one after another, the second
# in the first's order reversed, and each round starts the order one place on: where in the
# order a program starts costs it something of its own, and so each gets the same mean place.
#
# The CPU figure moves, as on a machine in use: Corvalo reads a /proc tree (CORVALO_PROC_ROOT)
# into which bench/proc-replay.py plays a recorded CPU and memory pattern (PATTERN); xosview
# and the floor program read the real /proc, and the same pattern is played onto the real
# machine for all alike as busy workers (STRESS_WORKERS of them, 0 for none). Beside it a
# second Corvalo reads a tree held flat (50 % busy, memory unchanged): the "flat" rows.
#
# Each case is a sampling period in ms; at the periods in SIZES Corvalo also runs maximised on
# screens of each size in SCREENS, compared with the default size in the same rounds. Printed
# per case: each program's client + X server as a share of one core (median of the rounds),
# the per-round ratios (median, lowest-highest), private memory (Private_Dirty), and the load
# average over the rounds.
#   bench/process-cpu.sh [PROGRAM [FLOOR]]      (build/corvalo, build/bench/corvalo_floor)
# Environment: ROUNDS (5), ROUND_SECONDS (15), CASES ("1000 100 10"), SIZES ("1000 100"; empty: none),
# SCREENS ("1920x1080 3840x2160 7680x4320"), PATTERN (bench/load-pattern.txt),
# STRESS_WORKERS (2), BASELINE (another build of Corvalo, run on the moving pattern at the default
# size in the same rounds and compared with PROGRAM: "baseline" rows). Anything else (QT_XCB_NO_MITSHM, QT_SCALE_FACTOR) reaches Corvalo as it
# is. Installs Xvfb, openbox, xdotool, x11-utils, xosview and xfonts-base when missing.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
program=$(realpath "${1:-build/corvalo}")
floor=$(realpath "${2:-$(dirname "$program")/bench/corvalo_floor}")
rounds=${ROUNDS:-5}
round_seconds=${ROUND_SECONDS:-15}
cases=${CASES:-"1000 100 10"}
sizes=${SIZES-"1000 100"}
screens=${SCREENS-"1920x1080 3840x2160 7680x4320"}
pattern=$(realpath "${PATTERN:-$here/load-pattern.txt}")
stress_workers=${STRESS_WORKERS:-2}
baseline=${BASELINE:+$(realpath "$BASELINE")}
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
    [ ${#pids[@]} -gt 0 ] || return 0
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait "${pids[@]}" 2>/dev/null || true
    pids=()
}
# The /proc trees a case's programs read, which outlast the rounds.
tree_pids=()
stop_trees() {
    [ ${#tree_pids[@]} -gt 0 ] || return 0
    for pid in "${tree_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait "${tree_pids[@]}" 2>/dev/null || true
    tree_pids=()
}
stress_pid='' sleep_pid=''
# Whatever way the run ends (done, failed, interrupted), it leaves no server, program, tree or
# worker behind.
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    [ -z "$sleep_pid" ] || kill "$sleep_pid" 2>/dev/null || true
    stop_all
    stop_trees
    if [ -n "$stress_pid" ]; then
        kill "$stress_pid" 2>/dev/null || true
        wait "$stress_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# A sleep the signals cut short, so that an interrupted run stops at once rather than after
# the fill's hundred ticks.
pause() {
    sleep "$1" &
    sleep_pid=$!
    wait "$sleep_pid" || exit $?
    sleep_pid=''
}

# Starts an X server of the given size with a window manager; sets server_pid and display.
start_server() {
    local fifo=$work/display.$RANDOM
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    server_pid=$!
    pids+=("$server_pid")
    for _ in $(seq 50); do [ -s "$fifo" ] && break; sleep 0.1; done
    display=:$(cat "$fifo")
    DISPLAY=$display openbox >/dev/null 2>&1 &
    pids+=("$!")
    sleep 0.5
}

# Plays a pattern into a new /proc tree; sets tree to its path.
start_tree() {
    tree=$work/proc.$RANDOM
    python3 "$here/proc-replay.py" tree "$1" "$tree" >/dev/null 2>&1 &
    tree_pids+=("$!")
    for _ in $(seq 50); do [ -s "$tree/meminfo" ] && break; sleep 0.1; done
}

# Starts Corvalo (or the given build of it) on a server of the given size reading the given
# tree; sets client and server.
start_corvalo() {
    local screen=$1 root=$2 binary=${3:-$program} home=$work/home.$RANDOM
    start_server "$screen"
    mkdir -p "$home/Corvalo"
    printf '[Graph]\nRefreshRate=%s\n' "$period" >"$home/Corvalo/Corvalo.conf"
    DISPLAY=$display XDG_CONFIG_HOME=$home CORVALO_PROC_ROOT=$root \
        "$binary" >"$home/log" 2>&1 &
    client=$!
    server=$server_pid
    pids+=("$client")
}

# Maximises the main window on the given display by a double click on its title bar.
maximise() {
    local d=$1 window x y width
    window=$(DISPLAY=$d xdotool search --onlyvisible --name '^Corvalo$' | tail -1)
    read -r x y < <(DISPLAY=$d xwininfo -id "$window" |
        awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
    DISPLAY=$d xdotool mousemove $((x + 100)) $((y - 10)) click --repeat 2 --delay 80 1
    sleep 1
    width=$(DISPLAY=$d xwininfo -id "$window" | awk '/Width:/ {print $2}')
    [ "$width" -gt "$(($2 - 50))" ] || { echo "the main window did not maximise (width $width)"; exit 1; }
}

# CPU time in nanoseconds, all threads: the scheduler's own count, finer than the clock ticks
# of /proc/PID/stat. Summed as floating point: awk's integers may stop at 2^31.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{sum += $1} END {printf "%.0f\n", sum}'; }
private_kib() { awk '/^Private_Dirty/ {sum += $2} END {print sum}' "/proc/$1/smaps_rollup"; }
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# "median (lowest-highest)" of a column of numbers.
spread() {
    sort -g | awk '{v[NR] = $1} END {printf "%.2f (%.2f-%.2f)", v[int((NR + 1) / 2)], v[1], v[NR]}'
}

# Starts the case's program of the given index (its kind in kinds); sets clients[index] and
# servers[index], and notes a maximised one's display and width in maximised.
start_program() {
    local index=$1 kind=${kinds[$1]}
    case $kind in
    moving) start_corvalo 1280x800 "$moving" ;;
    flat) start_corvalo 1280x800 "$held" ;;
    baseline) start_corvalo 1280x800 "$moving" "$baseline" ;;
    xosview | floor)
        start_server 1280x800
        if [ "$kind" = xosview ]; then
            DISPLAY=$display xosview -xrm "xosview*samplesPerSec: $((1000 / period))" \
                >/dev/null 2>&1 &
        else
            DISPLAY=$display "$floor" "$period" >/dev/null 2>&1 &
        fi
        client=$!
        server=$server_pid
        pids+=("$client")
        ;;
    max\ *)
        start_corvalo "${kind#max }" "$moving"
        local screen=${kind#max }
        maximised+=("$display ${screen%x*}")
        ;;
    esac
    clients[index]=$client
    servers[index]=$server
}

# Half a round: starts the case's programs in the order given (indexes into kinds), waits
# until the graphs have filled, adds each program's CPU time over half the round's time to
# spent, notes its private memory in memory, and stops them all.
run_half() {
    clients=() servers=() maximised=()
    for i in "${order[@]}"; do start_program "$i"; done
    pause 3 # past the splash
    for i in "${!kinds[@]}"; do
        kill -0 "${clients[i]}" 2>/dev/null || { echo "a program did not start (${names[i]})"; exit 1; }
    done
    for m in "${maximised[@]}"; do
        # shellcheck disable=SC2086 # display and width
        maximise $m
    done
    # Measured once the graph has filled (100 samples), as it then runs all day: while it
    # fills, each trace ends in a line up the plot's whole height that moves at every tick.
    pause $((5 + period * 100 / 1000))
    local before=()
    for i in "${!kinds[@]}"; do
        before+=($(($(cpu_ns "${clients[i]}") + $(cpu_ns "${servers[i]}"))))
    done
    pause "$(awk -v s="$round_seconds" 'BEGIN {print s / 2}')"
    memory=()
    for i in "${!kinds[@]}"; do
        spent[i]=$((spent[i] + $(cpu_ns "${clients[i]}") + $(cpu_ns "${servers[i]}") - before[i]))
        memory+=("$(private_kib "${clients[i]}")")
    done
    stop_all
}

flat=$work/flat-pattern.txt
read -r _ mem_total swap_total cpus < <(head -1 "$pattern")
{
    echo "# $mem_total $swap_total $cpus"
    echo "500 $((mem_total / 2)) $((mem_total / 2)) $((swap_total / 2))"
} >"$flat"
if [ "$stress_workers" -gt 0 ]; then
    python3 "$here/proc-replay.py" stress "$pattern" "$stress_workers" &
    stress_pid=$!
fi

started_at=$(date +%s)
echo "$(date -u '+%F %H:%M') UTC, $(nproc) processors, $rounds rounds of $round_seconds s;" \
    "Corvalo on the pattern $(basename "$pattern"), the peers on the real machine with" \
    "$stress_workers busy workers following it"
printf '%-22s %10s  %-42s %s\n' case "client+X" "ratios per round: median (lowest-highest)" \
    "private memory"
for period in $cases; do
    start_tree "$pattern"
    moving=$tree
    start_tree "$flat"
    held=$tree
    names=("$period ms moving" "$period ms flat") kinds=(moving flat)
    if [ -n "$baseline" ]; then
        names+=("$period ms baseline") kinds+=(baseline)
    fi
    names+=(xosview floor) kinds+=(xosview floor)
    if [[ " $sizes " == *" $period "* ]]; then
        for screen in $screens; do
            names+=("$period ms max $screen") kinds+=("max $screen")
        done
    fi
    count=${#kinds[@]}

    : >"$work/rounds"
    : >"$work/load"
    for round in $(seq 0 $((rounds - 1))); do
        # The programs start afresh in each half of a round, one after another, each on the
        # next X server, and where a program starts costs it something of its own: the first
        # started costs less than the third in the same rounds. So the second half starts them
        # in the first half's order reversed, which gives each the same mean place in every
        # round, and each round starts the order one place further on.
        order=()
        for i in $(seq 0 $((count - 1))); do order+=($(((i + round) % count))); done
        spent=()
        for i in "${!kinds[@]}"; do spent+=(0); done
        for half in forward reverse; do
            if [ "$half" = reverse ]; then
                reversed=()
                for ((i = ${#order[@]} - 1; i >= 0; i--)); do reversed+=("${order[i]}"); done
                order=("${reversed[@]}")
            fi
            run_half
        done
        echo "${spent[*]}" >>"$work/rounds"
        cut -d' ' -f1 /proc/loadavg >>"$work/load"
    done
    percent() { awk -v c="$1" '{print 100 * $c / 1e9 / '"$round_seconds"'}' "$work/rounds" | median; }
    ratio() { awk -v a="$1" -v b="$2" '$b > 0 {print $a / $b}' "$work/rounds" | spread; }
    peer=3
    [ -z "$baseline" ] || peer=4
    for i in "${!kinds[@]}"; do
        column=$((i + 1)) ratios=''
        case ${names[i]} in
        *moving | *flat | *baseline)
            ratios="$(ratio "$column" "$peer") xosview, $(ratio "$column" $((peer + 1))) floor" ;;
        *max*) ratios="$(ratio "$column" 1) the default size" ;;
        esac
        printf '%-22s %9.3f%%  %-42s %s kB\n' "${names[i]}" "$(percent "$column")" "$ratios" \
            "${memory[i]}"
    done
    [ -z "$baseline" ] || echo "$period ms moving / baseline: $(ratio 1 3)"
    sort -g "$work/load" | awk '{v[NR] = $1} END {printf "load average %s-%s\n\n", v[1], v[NR]}'
    stop_all
    stop_trees
done
elapsed=$(($(date +%s) - started_at))
printf 'whole run %d min %02d s\n' $((elapsed / 60)) $((elapsed % 60))
