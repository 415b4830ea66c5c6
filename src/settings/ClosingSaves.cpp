/*
 * Hands each part that is present to the store, settings window first and main window last, then
 * syncs once after the last write.
 */
#include "settings/ClosingSaves.h"

#include "settings/SettingsStore.h"
#include "settings/StoredPlacement.h"

namespace corvalo {

void saveClosingState(SettingsStore& store, const std::optional<TwipRect>& mainPlacement,
                      const std::optional<ShownSettings>& settings) {
    if (settings) {
        // Calling an empty std::function throws, hence the test.
        if (settings->saveOptions)
            settings->saveOptions();
        if (settings->placement)
            writePlacement(store, settingsPlacementKeys(), *settings->placement);
    }
    if (mainPlacement)
        writePlacement(store, formPlacementKeys(), *mainPlacement);
    store.sync();
}

} // namespace corvalo
