#pragma once

#include <QColor>

#include <cstdint>

namespace corvalo {

// A colour as 0x00BBGGRR, red in the low byte: the form the settings store keeps.
using ColorValue = std::uint32_t;

constexpr ColorValue makeColorValue(int red, int green, int blue) {
    return static_cast<ColorValue>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

inline QColor toQColor(ColorValue value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// The colour as an opaque pixel of an RGB32 picture.
inline QRgb toRgb(ColorValue value) {
    return toQColor(value).rgb();
}

inline ColorValue fromQColor(const QColor& colour) {
    return makeColorValue(colour.red(), colour.green(), colour.blue());
}

} // namespace corvalo
