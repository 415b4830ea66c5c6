#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

namespace corvalo {

// Where the Settings and Help buttons put their windows beside the main window, in twips.
// A main window far enough right gets the settings window on its left, else on its right;
// one far enough down gets the help window above it, else below. 50 twips keep them apart.

constexpr double kWindowGap = 50;
constexpr double kSettingsGoesLeftBeyond = 6390;
constexpr double kHelpGoesAboveBeyond = 5555;

constexpr double settingsWindowLeft(double mainLeft, double mainWidth, double settingsWidth) {
    if (mainLeft > kSettingsGoesLeftBeyond)
        return mainLeft > settingsWidth + kWindowGap ? mainLeft - settingsWidth - kWindowGap : 0;
    return mainLeft + mainWidth + kWindowGap;
}

constexpr double helpWindowTop(double mainTop, double mainHeight, double helpHeight) {
    if (mainTop > kHelpGoesAboveBeyond)
        return mainTop > helpHeight + kWindowGap ? mainTop - helpHeight - kWindowGap : 0;
    return mainTop + mainHeight + kWindowGap;
}

// Whether a stored outer frame can be given back to the main window; all in twips. It needs
// a size, must be no larger than all screens together and must show at least in part on the
// usable area of one of them. A monitor removed since the last run or a hand-edited file
// would otherwise leave the window out of reach, or too large to draw.
inline bool isRestorablePlacement(const QRectF& frame, const QList<QRectF>& usableAreas,
                                  const QSizeF& desktop) {
    if (!(frame.width() > 0 && frame.height() > 0))
        return false;
    if (frame.width() > desktop.width() || frame.height() > desktop.height())
        return false;
    for (const QRectF& area : usableAreas)
        if (area.intersects(frame))
            return true;
    return false;
}

} // namespace corvalo
