/*
 * Supplies the ratio behind the twips conversions.
 */
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace corvalo::twips {

double perPixel() {
    // The first call fixes the value: made before the QGuiApplication exists, it would keep 96
    // DPI.
    static const double value = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        return 1440.0 / (dpi > 0 ? dpi : 96.0);
    }();
    return value;
}

} // namespace corvalo::twips
