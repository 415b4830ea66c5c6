/*
 * Tells Wayland platforms by their name prefix and gives every other name the default traits,
 * those of X11.
 */
#include "ui/WindowSystem.h"

#include <QGuiApplication>

namespace corvalo {

WindowSystemTraits windowSystemTraits(QStringView platformName) {
    if (platformName.startsWith(u"wayland"))
        return {false, false, true, false};
    return {};
}

WindowSystemTraits currentWindowSystem() {
    return windowSystemTraits(QGuiApplication::platformName());
}

} // namespace corvalo
