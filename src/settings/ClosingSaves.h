#pragma once

#include "ui/Twips.h"

#include <optional>

namespace corvalo {

class SettingsStore;
class frmSettings;

// Whether a minimised or maximised settings window's placement is written. Closing the main
// window skips it, as it skips its own; the settings window's own close writes it always.
enum class SettingsPlacement { Always, OnlyWhenNormal };

// What a close writes, then flushed to disk: the main window's placement when it has one worth
// keeping, and while the settings window shows, every display option and its placement.
void saveClosingState(SettingsStore& store, const std::optional<TwipRect>& mainPlacement,
                      const frmSettings* settings, SettingsPlacement settingsPlacement);

} // namespace corvalo
