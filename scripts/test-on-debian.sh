#!/usr/bin/env bash
# Runs the README's test command (scripts/test.sh) inside a minimal Debian root of the given
# release, as a new user would on a fresh machine: the root holds only g++, cmake and git, and
# scripts/install-deps.sh installs the rest. The root is kept between runs in a cache folder
# outside the checkout and made anew when it is missing or older than a week. The tests run on
# a clean copy of the checkout, so that the root's build folders never mix with the host's.
#
#   scripts/test-on-debian.sh [release] [command...]   (default: trixie scripts/test.sh)
#
# Needs root (debootstrap, chroot and mounts). CORVALO_ROOTS names the cache folder.
set -euo pipefail
cd "$(dirname "$0")/.."

release="${1:-trixie}"
shift || true
[ $# -gt 0 ] || set -- scripts/test.sh
cache="${CORVALO_ROOTS:-/var/cache/corvalo-test-roots}"
root="$cache/$release"
max_age_days=7

if [ "$(id -u)" -ne 0 ]; then
    echo "error: $0 needs root for debootstrap, chroot and mounts" >&2
    exit 1
fi

# The Debian mirror this machine's apt already uses: the first main archive (not the security
# one) in its sources, either deb822 (.sources) or one-line format.
debian_mirror() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -r "$file" ] || continue
        awk '
            /^[[:space:]]*$/ { if (uri != "" && suites !~ /-security/) { print uri; exit } uri = ""; suites = "" }
            /^URIs:/ { uri = $2 }
            /^Suites:/ { suites = $0 }
            END { if (uri != "" && suites !~ /-security/) print uri }
        ' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -r "$file" ] || continue
        awk '$1 == "deb" && $0 !~ /-security/ {
                 for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit }
             }' "$file"
    done
}

root_is_fresh() {
    [ -f "$root/.corvalo-root-complete" ] &&
        [ -z "$(find "$root/.corvalo-root-complete" -mtime +"$((max_age_days - 1))" 2>/dev/null)" ]
}

make_root() {
    local mirror
    mirror="$(debian_mirror | grep -m1 . || true)"
    if [ -z "$mirror" ]; then
        echo "error: found no Debian mirror in this machine's apt sources" >&2
        exit 1
    fi
    command -v debootstrap >/dev/null || { apt-get update -qq && apt-get install -y -qq debootstrap; }
    echo "== making a $release minbase root in $root"
    rm -rf --one-file-system "$root.new"
    mkdir -p "$cache"
    debootstrap --variant=minbase --include=g++,cmake,git "$release" "$root.new" "$mirror" \
        >"$cache/$release-debootstrap.log" 2>&1 || {
        tail -20 "$cache/$release-debootstrap.log" >&2
        exit 1
    }
    touch "$root.new/.corvalo-root-complete"
    rm -rf --one-file-system "$root"
    mv "$root.new" "$root"
}

mounted=()
unmount_all() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
    done
    mounted=()
    [ -z "${run:-}" ] || rm -rf --one-file-system "$run"
}

# mount_in_root <source> <path in the root> <mount options...>
mount_in_root() {
    mkdir -p "$system$2"
    mount "${@:3}" "$1" "$system$2"
    mounted+=("$system$2")
}

if root_is_fresh; then
    echo "== using the cached $release root $root"
else
    make_root
fi

# Each run starts from the root as debootstrap left it: the run's changes (the packages
# install-deps.sh adds, the build) go to an overlay that is thrown away afterwards. Only the
# downloaded packages are kept, so that a run need not fetch them again.
run="$(mktemp -d "$cache/$release-run.XXXXXX")"
system="$run/system"
trap unmount_all EXIT
trap 'exit 130' INT TERM
mkdir -p "$run/upper" "$run/work" "$system" "$cache/$release-packages/partial"
mount -t overlay overlay -o "lowerdir=$root,upperdir=$run/upper,workdir=$run/work" "$system"
mounted+=("$system")
mount_in_root "$cache/$release-packages" /var/cache/apt/archives --bind
mount_in_root proc /proc -t proc
mount_in_root sysfs /sys -t sysfs -o ro
mount_in_root /dev /dev --bind
mount_in_root devpts /dev/pts -t devpts -o newinstance,ptmxmode=0666
mount_in_root shm /dev/shm -t tmpfs -o mode=1777
mount_in_root tmpfs /tmp -t tmpfs -o mode=1777
cp -L /etc/resolv.conf "$system/etc/resolv.conf" 2>/dev/null || true
# Debian's apt removes what it downloaded once installed; keep it for the next run.
rm -f "$system/etc/apt/apt.conf.d/docker-clean"
echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$system/etc/apt/apt.conf.d/10keep-packages"

# A copy of what git knows of the checkout, with uncommitted changes, but no build folders; a
# repository of its own whose index lists the same files, for the checks that ask git.
work=/var/tmp/corvalo
mkdir -p "$system$work"
git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -xf - -C "$system$work"
git -C "$system$work" init -q
git -C "$system$work" add -A

echo "== host: $(. /etc/os-release && echo "$PRETTY_NAME"); chroot: $(. "$system/etc/os-release" && echo "$PRETTY_NAME")"
status=0
chroot "$system" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    CORVALO_JOBS="${CORVALO_JOBS:-}" \
    /bin/bash -c 'cd "$1" && shift && "$@"' bash "$work" "$@" || status=$?
qt="$(chroot "$system" dpkg-query -W -f='${Version}\n' 'libqt6core6*' 2>/dev/null | grep -m1 . ||
    echo "none")"
echo "== $release root: $(. "$system/etc/os-release" && echo "$PRETTY_NAME"), Qt $qt: exit status $status"
exit "$status"
