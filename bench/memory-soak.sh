#!/usr/bin/env bash
# Memory of Corvalo left running, sampled once a minute, on a private Xvfb with openbox.
#   bench/memory-soak.sh [MINUTES] [SETTINGS] [PERIOD_MS] [PROGRAM]
# SETTINGS: "never" leaves the settings window unopened, "open" opens it with the Settings
# button and leaves it showing, "closed" opens it once and closes it with its close box.
# The sampling period defaults to 10 ms, the shortest the program offers.
set -euo pipefail
minutes=${1:-20}
settings=${2:-never}
period=${3:-10}
program=${4:-build-ci/corvalo}
case $settings in
never | open | closed) ;;
*)
    echo "SETTINGS is never, open or closed" >&2
    exit 2
    ;;
esac

# shellcheck source=bench/x-session.sh
source "$(dirname "$0")/x-session.sh"

case $settings in
never) ;;
open) open_window '^Settings$' "${settings_button[@]}" >/dev/null ;;
closed)
    id=$(open_window '^Settings$' "${settings_button[@]}")
    close_window '^Settings$' "$id"
    ;;
esac

echo "period $period ms, settings window $settings"
sample "0 min"
for ((m = 1; m <= minutes; ++m)); do
    sleep 60
    sample "$m min"
done
