#pragma once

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

} // namespace corvalo
