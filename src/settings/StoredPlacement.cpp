/*
 * Moves a window's placement between a TwipRect and four keys of the settings store. A
 * PlacementKeys selects the window, and both writers pair keys with values through the same table.
 * Reads go through the store, while defaultPlacement needs only the keys.
 */
#include "settings/StoredPlacement.h"

#include "settings/SettingsStore.h"
#include "settings/ValueForms.h"

#include <array>
#include <cmath>
#include <utility>

namespace corvalo {

namespace {

using KeyedValues = std::array<std::pair<const SettingKey*, double>, 4>;

// Holds pointers to the keys that `keys` refers to, so those must outlive the result.
KeyedValues keyedValues(const PlacementKeys& keys, const TwipRect& placement) {
    return {{{&keys.left, placement.left},
             {&keys.top, placement.top},
             {&keys.width, placement.width},
             {&keys.height, placement.height}}};
}

// A missing default text, or one that is no finite number, gives 0.
float defaultValue(const SettingKey& key) {
    return key.defaultText ? placementFromText(QString::fromLatin1(key.defaultText)).value_or(0)
                           : 0.0f;
}

} // namespace

PlacementKeys formPlacementKeys() {
    return {keys::formLeft(), keys::formTop(), keys::formWidth(), keys::formHeight()};
}

PlacementKeys settingsPlacementKeys() {
    return {keys::settingsLeft(), keys::settingsTop(), keys::settingsWidth(),
            keys::settingsHeight()};
}

TwipRect readPlacement(const SettingsStore& store, const PlacementKeys& keys) {
    return {store.readPlacement(keys.left), store.readPlacement(keys.top),
            store.readPlacement(keys.width), store.readPlacement(keys.height)};
}

TwipRect defaultPlacement(const PlacementKeys& keys) {
    return {defaultValue(keys.left), defaultValue(keys.top), defaultValue(keys.width),
            defaultValue(keys.height)};
}

void writePlacement(SettingsStore& store, const PlacementKeys& keys, const TwipRect& placement) {
    // The store itself writes nothing for a value that is not a number.
    for (const auto& [key, value] : keyedValues(keys, placement))
        store.writePlacement(*key, static_cast<float>(value));
}

void writeChangedPlacement(SettingsStore& store, const PlacementKeys& keys,
                           const TwipRect& placement) {
    for (const auto& [key, value] : keyedValues(keys, placement)) {
        // The store returns floats: 0.1 kept as 0.1f would differ from the double 0.1 and be
        // rewritten on every call.
        const auto single = static_cast<float>(value);
        // NaN is unequal to everything, so it needs its own test. An unwritten key reads as its
        // default, so a value equal to that default stays unwritten.
        if (std::isfinite(value) && store.readPlacement(*key) != single)
            store.writePlacement(*key, single);
    }
}

} // namespace corvalo
