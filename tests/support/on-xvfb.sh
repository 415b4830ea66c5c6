#!/usr/bin/env bash
# Runs a test program on an X server of its own: Xvfb on a free display (it picks the number
# and says it through -displayfd), with Qt's X platform. Where no X server can be started the
# run fails, so that tests of what reaches the screen can never be skipped unnoticed.
#   tests/support/on-xvfb.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM [ARGUMENTS...]" >&2; exit 2; }
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "on-xvfb: Xvfb is not installed (Debian package xvfb; scripts/install-deps.sh --test)" >&2
    exit 1
fi

work=$(mktemp -d)
server=''
# shellcheck disable=SC2317 # run by the traps
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "on-xvfb: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

status=0
DISPLAY=:$(head -n1 "$work/display") QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
