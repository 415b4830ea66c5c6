#pragma once

#include "ui/Twips.h"

#include <functional>
#include <optional>

namespace corvalo {

class SettingsStore;

// Whether a minimised or maximised settings window's placement is written. Closing the main
// window skips it, as it skips its own; the settings window's own close writes it always.
enum class SettingsPlacement { Always, OnlyWhenNormal };

// What a showing settings window leaves to a close: the writing of its display options, and its
// placement where that is to be kept.
struct ShownSettings {
    std::function<void()> saveOptions;
    std::optional<TwipRect> placement;
};

// What a close writes, then flushed to disk: the main window's placement when it has one worth
// keeping, and while the settings window shows, every display option and its placement.
void saveClosingState(SettingsStore& store, const std::optional<TwipRect>& mainPlacement,
                      const std::optional<ShownSettings>& settings);

} // namespace corvalo
