# shellcheck shell=bash
# shellcheck disable=SC2034 # settings_button, help_button: for the scripts that source this
# Shared by the memory benchmarks; sourced, not run. Starts Corvalo on a private Xvfb with
# openbox and a throwaway settings folder, and gives the helpers that drive it as a user would.
# Before sourcing set: program (the binary), period (stored sampling period in ms), and
# optionally screen (the X server's screen, 1280x1024x24 if unset).
# Afterwards: DISPLAY, app, mx/my (main window's client origin), and the functions below.
# Needs xvfb, openbox, xdotool and x11-utils (xwininfo).

: "${program:?}" "${period:?}"
# A program just built has pages of its file not yet written out, which smaps counts as the
# program's own dirty memory: write them out first.
sync
work=$(mktemp -d)
server='' wm='' app=''
cleanup() {
    for pid in $app $wm $server; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/config/Corvalo"
printf '[Graph]\nRefreshRate=%s\n' "$period" >"$work/config/Corvalo/Corvalo.conf"

Xvfb -displayfd 3 -screen 0 "${screen:-1280x1024x24}" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
# shellcheck disable=SC2086 # RUNNER is a command with its arguments
HOME=$work XDG_CONFIG_HOME=$work/config ${RUNNER:-} "$program" >"$work/program.log" 2>&1 &
app=$!

# Polls for a window by title; prints its id once it is (or, with "gone", is no longer) mapped.
wait_window() {
    local title=$1 want=${2:-shown} id
    for _ in $(seq 400); do
        id=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1 || true)
        if [ "$want" = shown ] && [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        [ "$want" = gone ] && [ -z "$id" ] && return 0
        sleep 0.01
    done
    echo "window '$title' did not become $want" >&2
    if [ -n "${FAILSHOT:-}" ]; then import -window root "$FAILSHOT"; fi
    tail -n 20 "$work/program.log" >&2
    exit 1
}

# Absolute client-area origin and width of a window: "X Y W".
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
                             /^ *Width/ {w = $NF} END {print x, y, w}'
}

click_at() { xdotool mousemove "$1" "$2" click 1; }

# The buttons of a main window at its first-run size, in its client area.
settings_button=(211 160)
help_button=(290 160)

main=$(wait_window '^Corvalo$')
sleep 3 # past the splash
read -r mx my _ < <(client_geometry "$main")

# A click on one of the main window's buttons; prints the id of the window it shows.
open_window() {
    local title=$1 x=$2 y=$3
    click_at $((mx + x)) $((my + y))
    wait_window "$title"
}

# A click on the window's title-bar close box: openbox puts it rightmost in the title bar,
# just above the client area's right edge.
close_window() {
    local title=$1 id=$2 cx cy cw
    read -r cx cy cw < <(client_geometry "$id")
    click_at $((cx + cw - 10)) $((cy - 10))
    wait_window "$title" gone
}

# The process whose memory counts: the program itself, also when a runner started it.
target_pid() {
    local pid
    pid=$(pgrep -n -P "$app" -x corvalo 2>/dev/null || true)
    echo "${pid:-$app}"
}

# One line: a label, the program's RSS and Private_Dirty, and the X server's RSS.
sample() {
    awk -v label="$1" -v xrss="$(awk '/^VmRSS/ {print $2}' "/proc/$server/status")" '
        /^Rss/ {rss = $2} /^Private_Dirty/ {dirty = $2}
        END {printf "%12s  RSS %7d kB  Private_Dirty %7d kB  X server RSS %7d kB\n",
                    label, rss, dirty, xrss}' "/proc/$(target_pid)/smaps_rollup"
}
