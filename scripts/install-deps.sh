#!/usr/bin/env bash
# Installs the Debian packages that building and running Corvalo needs, if any are missing.
# With --test, also those that the whole test suite needs.
set -euo pipefail

# qt6-wayland: Qt's Wayland platform, for a Wayland desktop without XWayland. libxcb1-dev (found
# through pkg-config): the plot puts its frames on an X display itself. qt6-tools-dev and
# qt6-l10n-tools: lupdate and lrelease for the translations; qt6-translations-l10n: Qt's own
# texts (the colour dialog) in the user's language.
packages=(cmake g++ pkg-config qt6-base-dev qt6-wayland libgl-dev libxcb1-dev fonts-liberation
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
test_packages=(
    clang-format
    appstream
    desktop-file-utils
    dpkg-dev
    # A session bus, the accessibility bus and a client that reads the tree a screen reader sees.
    at-spi2-core
    dbus-daemon
    gir1.2-atspi-2.0
    python3-gi
    file
    # A dark desktop theme and a headless Wayland compositor for the end-to-end suite.
    gnome-themes-extra
    imagemagick
    # Debian's package checker, run on the .deb the package test builds.
    lintian
    openbox
    # The window managers the end-to-end window cases run under besides openbox, one of each
    # family; marco needs the MATE settings schemas to start.
    fluxbox
    i3-wm
    marco
    mate-settings-daemon-common
    metacity
    # A second headless Wayland compositor besides weston.
    mutter
    # KDE's compositor, drawing the windows' frames itself; the suite asks it through dbus-send.
    kwin-wayland
    dbus-bin
    # More window managers: KDE's, and two whose answers differ from the others' (icewm and kwin
    # minimise no window without a minimise button, fvwm keeps no window above).
    kwin-x11
    icewm
    fvwm
    xfwm4
    python3
    qt6-gtk-platformtheme
    weston
    x11-utils
    x11-xserver-utils
    xdotool
    xvfb
)
if [ "${1:-}" = "--test" ]; then
    packages+=("${test_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    apt=(apt-get)
elif command -v sudo >/dev/null 2>&1; then
    apt=(sudo apt-get)
else
    echo "error: these Debian packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
