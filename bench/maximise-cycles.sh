#!/usr/bin/env bash
# Memory of Corvalo over maximising its main window on a large screen and restoring it, the way
# a user does it: a double click on the title bar (openbox maximises and restores on it). Prints
# the memory while maximised and SETTLE seconds after each restoring, for CYCLES cycles.
#   bench/maximise-cycles.sh [CYCLES] [PROGRAM]
# Extra variables: PERIOD (the stored sampling period in ms, 100 if unset), SCREEN (the X
# server's screen, 7680x4320x24 if unset), SETTLE (seconds, 5 if unset).
set -euo pipefail
cycles=${1:-5}
program=${2:-build-ci/corvalo}
period=${PERIOD:-100}
screen=${SCREEN:-7680x4320x24}
settle=${SETTLE:-5}

# shellcheck source=bench/x-session.sh
source "$(dirname "$0")/x-session.sh"

# A double click on the middle of the title bar, just above the client area.
toggle_maximised() {
    local cx cy cw
    read -r cx cy cw < <(client_geometry "$main")
    xdotool mousemove $((cx + cw / 2)) $((cy - 10)) click --repeat 2 --delay 80 1
    sleep 1
}

sample "start"
for ((n = 1; n <= cycles; ++n)); do
    toggle_maximised
    read -r _ _ width < <(client_geometry "$main")
    [ "$width" -gt 2000 ] || { echo "the main window did not maximise (width $width)" >&2; exit 1; }
    sleep "$settle"
    sample "$n maximised"
    toggle_maximised
    sleep "$settle"
    sample "$n restored"
done
