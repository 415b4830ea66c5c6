#!/usr/bin/env bash
# Builds the Debian package from the build folder, checks its fields and its file list,
# extracts it and runs the program it holds.
#   check-package.sh BUILD_DIR EXPECTED_LIST VERSION
set -euo pipefail
build=$1
expected=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    exit 1
}
package=$(find "$work" -maxdepth 1 -name "corvalo_${version}_*.deb")
if [ -z "$package" ]; then
    echo "error: no corvalo_${version}_*.deb was made" >&2
    exit 1
fi

fail() {
    echo "error: $*" >&2
    exit 1
}
[ "$(dpkg-deb -f "$package" Package)" = corvalo ] || fail "package name"
[ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "version"
[ "$(dpkg-deb -f "$package" Section)" = utils ] || fail "section"
depends=$(dpkg-deb -f "$package" Depends)
for needed in fonts-liberation libqt6widgets6 libc6; do
    grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

# Qt's Wayland platform, for a Wayland desktop without XWayland.
grep -q "\bqt6-wayland\b" <<<"$(dpkg-deb -f "$package" Recommends)" || fail "Recommends lacks qt6-wayland"

# The contents, files only, as the install lays them out.
dpkg-deb -c "$package" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort \
    >"$work/contents"
diff -u "$expected" "$work/contents"

dpkg-deb -x "$package" "$work/root"
program=$work/root/usr/bin/corvalo
shown=$("$program" --version)
[ "$shown" = "Corvalo $version" ] || fail "the packaged program says '$shown'"

# Built as Debian builds its own: stack canaries, fortified calls, relocations read-only and
# bound at start.
symbols=$(readelf --dyn-syms --wide "$program")
grep -q '__stack_chk_fail' <<<"$symbols" || fail "the program has no stack protector"
grep -qE '__[a-z_]+_chk@' <<<"$symbols" || fail "the program has no fortified calls"
grep -q 'BIND_NOW' <<<"$(readelf --dynamic --wide "$program")" ||
    fail "the program is not linked with -z now"
grep -q 'GNU_RELRO' <<<"$(readelf --program-headers --wide "$program")" ||
    fail "the program has no read-only relocations"

# Debian's own package checks, pedantic ones too, pass without errors or warnings.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh --test)"
# Newer lintian runs the metainfo validator too, which knows of no exception for the homepage
# the project does not have; the metainfo test validates that file on its own, with that one
# finding noted.
suppressed=()
if lintian-explain-tags appstream-metadata-validation-failed >/dev/null 2>&1; then
    suppressed=(--suppress-tags appstream-metadata-validation-failed)
fi
lintian --pedantic --fail-on error,warning --tag-display-limit 0 "${suppressed[@]}" "$package" \
    >"$work/lintian.log" 2>&1 || {
    cat "$work/lintian.log" >&2
    fail "lintian finds fault with the package"
}
