#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and compares the files it laid out with the
# expected list: nothing missing, nothing extra (no tests, benchmarks or tools).
#   check-install.sh BUILD_DIR EXPECTED_LIST
set -euo pipefail
build=$1
expected=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/root

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
diff -u "$expected" "$work/files"

# Each icon is the size its folder names.
for icon in "$stage"/usr/share/icons/hicolor/*/apps/*.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    actual=$(file -b "$icon" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1x\2/p')
    if [ "$actual" != "$size" ]; then
        echo "error: $icon is $actual, not $size" >&2
        exit 1
    fi
done

# The manual page says what the program does: every option its --help lists, and the settings
# file's unparsable lines kept as they are, as the README has it (no backup copy is made).
fail() {
    echo "error: $*" >&2
    exit 1
}
manual=$(gzip -dc "$stage/usr/share/man/man1/corvalo.1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g')
options=$("$stage/usr/bin/corvalo" --help | grep -oE '^ +-[^ ]+(, --[^ ]+)?' | tr ',' '\n' |
    tr -d ' ')
[ -n "$options" ] || fail "corvalo --help lists no options"
for option in $options -platform -display -style; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$manual" ||
        fail "the manual page does not name $option"
done
if grep -q '\.bak' <<<"$manual"; then
    fail "the manual page promises a backup copy the program never makes"
fi
readme=$(dirname "$0")/../../README.md
promise="lines it cannot parse) is kept exactly as it was"
grep -qF "$promise" <<<"$(tr '\n' ' ' <"$readme")" || fail "README.md no longer says: $promise"
grep -qF "$promise" <<<"$(tr '\n' ' ' <<<"$manual")" ||
    fail "the manual page does not say: $promise"
