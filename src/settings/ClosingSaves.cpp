#include "settings/ClosingSaves.h"

#include "settings/SettingsStore.h"
#include "settings/StoredPlacement.h"
#include "settings/frmSettings.h"
#include "ui/WindowFrame.h"

namespace corvalo {

void saveClosingState(SettingsStore& store, const std::optional<TwipRect>& mainPlacement,
                      const frmSettings* settings, SettingsPlacement settingsPlacement) {
    if (settings && settings->isVisible()) {
        settings->SaveOptions();
        const bool normal = !settings->isMinimized() && !settings->isMaximized();
        if (normal || settingsPlacement == SettingsPlacement::Always)
            writePlacement(store, settingsPlacementKeys(), outerTwips(*settings));
    }
    if (mainPlacement)
        writePlacement(store, formPlacementKeys(), *mainPlacement);
    store.sync();
}

} // namespace corvalo
