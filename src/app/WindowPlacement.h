#pragma once

#include "graph/PlotLayout.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <algorithm>

namespace corvalo {

// Where the Settings and Help buttons put their windows beside the main window, in twips, by
// the outer sizes the windows have. A main window far enough right gets the settings window on
// its left (far enough: the settings window's width and 40 more), else on its right; one far
// enough down gets the help window above it, else below. 50 twips keep them apart.

constexpr double kWindowGap = 50;
constexpr double kSettingsSideMargin = 40;
constexpr double kHelpGoesAboveBeyond = 5555;

constexpr double settingsWindowLeft(double mainLeft, double mainWidth, double settingsWidth) {
    if (mainLeft > settingsWidth + kSettingsSideMargin)
        return mainLeft > settingsWidth + kWindowGap ? mainLeft - settingsWidth - kWindowGap : 0;
    return mainLeft + mainWidth + kWindowGap;
}

constexpr double helpWindowTop(double mainTop, double mainHeight, double helpHeight) {
    if (mainTop > kHelpGoesAboveBeyond)
        return mainTop > helpHeight + kWindowGap ? mainTop - helpHeight - kWindowGap : 0;
    return mainTop + mainHeight + kWindowGap;
}

// The outer size the main window is laid out for: its own, but no larger than all screens
// together. A window manager's answer beyond them (a size worked out from a broken size hint,
// say) would lay the plot out tens of thousands of pixels wide, seconds of drawing per frame.
inline QSizeF layoutSizeWithin(const QSizeF& outer, const QSizeF& desktop) {
    if (desktop.isEmpty())
        return outer;
    return {std::min(outer.width(), desktop.width()), std::min(outer.height(), desktop.height())};
}

// Whether a stored outer frame can be given back to the main window; all in twips. It needs
// room for its controls (the smallest size that still gets a layout), must be no larger than
// all screens together and must show at least in part on the usable area of one of them. A
// monitor removed since the last run or a hand-edited file would otherwise leave the window
// out of reach, too large to draw, or without a client area, which leaves it unmapped for good.
inline bool isRestorablePlacement(const QRectF& frame, const QList<QRectF>& usableAreas,
                                  const QSizeF& desktop) {
    if (!(frame.width() >= kMinimumLayoutWidth && frame.height() >= kMinimumLayoutHeight))
        return false;
    if (frame.width() > desktop.width() || frame.height() > desktop.height())
        return false;
    for (const QRectF& area : usableAreas)
        if (area.intersects(frame))
            return true;
    return false;
}

// Where a span of `length` that starts at `start` starts once moved, as little as it takes, to
// lie within the area from `areaStart` to `areaEnd`; one longer than the area starts with it.
template <typename T> constexpr T keptWithin(T start, T length, T areaStart, T areaEnd) {
    return std::max(std::min(start, areaEnd - length), areaStart);
}

// Where a window's outer frame goes so that it lies wholly on a screen's usable area, moved as
// little as it takes; a window larger than the area keeps its top-left corner on it.
inline QPoint keptOnScreen(const QRect& frame, const QRect& usable) {
    return {keptWithin(frame.left(), frame.width(), usable.left(), usable.left() + usable.width()),
            keptWithin(frame.top(), frame.height(), usable.top(), usable.top() + usable.height())};
}

// Where a restored outer frame goes so that its title bar, the top `titleHeight` of it, can be
// reached: where it is when that strip lies on the usable area of a screen; otherwise moved onto
// the usable area nearest to it, as little as needed. A placement written where the window
// system placed the window itself (a Wayland session, say) could leave it beyond the top of the
// screen, where no title bar can be taken hold of. All in twips.
inline QPointF titleBarOnScreen(const QRectF& frame, const QList<QRectF>& usableAreas,
                                double titleHeight) {
    const QRectF title(frame.left(), frame.top(), frame.width(),
                       std::min(titleHeight, frame.height()));
    const QRectF* nearest = nullptr;
    double nearestDistance = 0;
    for (const QRectF& area : usableAreas) {
        if (area.intersected(title).height() >= title.height())
            return frame.topLeft();
        const QPointF offset = area.center() - frame.center();
        const double distance = offset.x() * offset.x() + offset.y() * offset.y();
        if (!nearest || distance < nearestDistance) {
            nearest = &area;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return frame.topLeft();
    return {keptWithin(frame.left(), frame.width(), nearest->left(), nearest->right()),
            keptWithin(frame.top(), frame.height(), nearest->top(), nearest->bottom())};
}

} // namespace corvalo
