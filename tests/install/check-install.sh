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
