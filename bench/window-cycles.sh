#!/usr/bin/env bash
# Memory of Corvalo over many openings and closings of its settings and help windows, driven
# the way a user drives them: a click on the main window's Settings or Help button, then a
# click on the window's title-bar close box. Prints one line every STEP cycles.
#   bench/window-cycles.sh [CYCLES] [STEP] [KIND] [PROGRAM]
# KIND is "settings", "help" or "both" (one of each per cycle). Extra variables: PERIOD (the
# stored sampling period in ms, 1000 if unset), SETTLE (seconds to wait before each sample,
# 1 if unset), RUNNER (a command put in front of the program, e.g. "heaptrack -o FILE"),
# FAILSHOT (a PNG file for a screenshot should a window not come or go).
set -euo pipefail
cycles=${1:-3000}
step=${2:-100}
kind=${3:-both}
program=${4:-build-ci/corvalo}
period=${PERIOD:-1000}
settle=${SETTLE:-1}

# shellcheck source=bench/x-session.sh
source "$(dirname "$0")/x-session.sh"

cycle() {
    local title=$1 x=$2 y=$3 id
    id=$(open_window "$title" "$x" "$y")
    close_window "$title" "$id"
}

sleep "$settle"
sample "0 cycles"
for ((n = 1; n <= cycles; ++n)); do
    case $kind in
    settings) cycle '^Settings$' "${settings_button[@]}" ;;
    help) cycle '^Corvalo Help$' "${help_button[@]}" ;;
    *)
        cycle '^Settings$' "${settings_button[@]}"
        cycle '^Corvalo Help$' "${help_button[@]}"
        ;;
    esac
    if ((n % step == 0)); then
        sleep "$settle"
        sample "$n cycles"
    fi
done
