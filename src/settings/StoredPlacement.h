#pragma once

#include "settings/SettingsKeys.h"
#include "ui/Twips.h"

namespace corvalo {

class SettingsStore;

// The four keys that keep one window's outer placement, in twips.
struct PlacementKeys {
    const SettingKey& left;
    const SettingKey& top;
    const SettingKey& width;
    const SettingKey& height;
};

PlacementKeys formPlacementKeys();
PlacementKeys settingsPlacementKeys();

// The stored placement, each value read with its key's default.
TwipRect readPlacement(const SettingsStore& store, const PlacementKeys& keys);
// The placement a first run starts with.
TwipRect defaultPlacement(const PlacementKeys& keys);

// Writes all four values; a value that is not a number (a position the window system does not
// tell) is left as it is stored.
void writePlacement(SettingsStore& store, const PlacementKeys& keys, const TwipRect& placement);
// Writes only the values that differ from the stored ones, compared as the single-precision
// numbers the store keeps, and are numbers.
void writeChangedPlacement(SettingsStore& store, const PlacementKeys& keys,
                           const TwipRect& placement);

} // namespace corvalo
