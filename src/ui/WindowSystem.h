#pragma once

#include <QStringView>

namespace corvalo {

// What the window system lets a program do with its windows.
struct WindowSystemTraits {
    // X11 tells and takes window positions; a Wayland compositor places windows itself and
    // tells nobody where.
    bool knowsPositions = true;
    // Whether a window can ask to stay in front of all others.
    bool keepsWindowsOnTop = true;
    // Whether the program draws its windows' title bars and borders itself, inside its own
    // surfaces (Qt does on Wayland), so that the outer size it gives is all there is.
    bool drawsOwnFrames = false;
    // Whether a window's minimum and maximum size keep it at a fixed size. A Wayland compositor
    // may configure any window to a size of its own choosing (maximised: Qt's title bar offers
    // that on every window there), and a surface that then keeps another size is a protocol
    // error that ends the program.
    bool keepsFixedSizes = true;

    friend bool operator==(const WindowSystemTraits&, const WindowSystemTraits&) = default;
};

// The traits of a Qt platform, by its name ("xcb", "wayland", "wayland-egl", "offscreen", ...).
WindowSystemTraits windowSystemTraits(QStringView platformName);

// The traits of the platform this program runs on.
WindowSystemTraits currentWindowSystem();

} // namespace corvalo
