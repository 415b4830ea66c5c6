#pragma once

#include <QFont>

namespace corvalo {

// Arial is what the layout was measured with; fontconfig maps it to a metric-compatible face.
inline QFont arialFont(double pointSize) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    return font;
}

// The windows' ordinary font.
inline QFont windowFont() {
    return arialFont(8.0);
}

// The small type of the axes and fixed captions.
inline QFont smallFont() {
    return arialFont(6.75);
}

} // namespace corvalo
