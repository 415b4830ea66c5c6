#!/usr/bin/env bash
# How long after the main window is mapped the graph's first frame reaches the X server, over
# a number of starts. Each start runs Corvalo on a fresh Xvfb with openbox through an X
# protocol tracer (xtrace) and takes, from its timestamps, the server's MapNotify of the main
# window and the first image request into the plot's window (the main window's child of the
# plot's default size).
#   bench/first-frame.sh [STARTS [PROGRAM]]      (10, build/corvalo)
# Installs Xvfb, openbox and xtrace (Debian packages) when missing.
set -euo pipefail
starts=${1:-10}
program=$(realpath "${2:-build/corvalo}")
missing=()
for tool in Xvfb:xvfb openbox:openbox xtrace:xtrace; do
    command -v "${tool%%:*}" >/dev/null 2>&1 || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
    apt=(apt-get)
    [ "$(id -u)" -eq 0 ] || apt=(sudo apt-get)
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
work=$(mktemp -d)
pids=()
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

for start in $(seq "$starts"); do
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    display=:$(cat "$work/display")
    DISPLAY=$display openbox >/dev/null 2>&1 &
    wm=$!
    pids=("$server" "$wm")
    sleep 0.5
    # The settings the last start left, as a user's next start finds them.
    mkdir -p "$work/home/Corvalo"
    rm -f "$work/trace"
    DISPLAY=$display XDG_CONFIG_HOME=$work/home timeout 5 xtrace --timestamps -n -m 4 \
        -D ":$((600 + RANDOM % 300))" -o "$work/trace" -- "$program" >/dev/null 2>&1 || true
    awk -v start="$start" '
        # The plot: the first window given the plot default size; the main window: its parent.
        /Request\(1\): CreateWindow/ {
            match($0, /window=0x[0-9a-f]+/); w = substr($0, RSTART + 7, RLENGTH - 7)
            match($0, /parent=0x[0-9a-f]+/); parent[w] = substr($0, RSTART + 7, RLENGTH - 7)
        }
        !plot && /ConfigureWindow/ && /width=338 height=138/ {
            match($0, /window=0x[0-9a-f]+/); plot = substr($0, RSTART + 7, RLENGTH - 7)
            main = parent[plot]
        }
        main && !mapped && /Event MapNotify/ && index($0, "event=" main " window=" main) {
            mapped = $1
        }
        mapped && !drawn && /PutImage/ && index($0, "drawable=" plot " ") { drawn = $1 }
        END {
            if (!drawn) printf "start %d: no frame of the plot within the run\n", start
            else printf "start %d: first frame %.1f ms after the main window was mapped\n",
                        start, (drawn - mapped) * 1000
        }' "$work/trace"
    kill "$wm" "$server" 2>/dev/null || true
    wait "$wm" "$server" 2>/dev/null || true
done
