#pragma once

#include "settings/SettingsKeys.h"

#include <span>

// The settings store's whole key table, which the program reaches only key by key.
namespace corvalo::keys {

// All 23 keys: the 15 display options, then the main window's placement, then the settings
// window's placement.
std::span<const SettingKey> allKeys();

// The 15 display options, in the order they are saved and loaded.
std::span<const SettingKey> optionKeys();

} // namespace corvalo::keys
