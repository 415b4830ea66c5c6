/*
 * Keeps the settings keys in one constant table and hands out references into it. The Series
 * accessors compute their row from the Series number and the others use a Row name, so the table's
 * order and the enumerators must change together. The table lasts as long as the program, which
 * lets SettingsStore remember placements by a key's address.
 */
#include "settings/SettingsKeys.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

namespace corvalo::keys {
namespace {

using enum ValueForm;

// Rows 0..14 are the options in save order; "OnTop" really lives in "Form" and "RefreshRate"
// in "Graph", whatever the grouping of the settings window suggests.
constexpr std::array<SettingKey, 23> kKeys{{
    {"Graph", "Enable1", Flag, "1"},
    {"Graph", "Color1", Colour, "65535"}, // yellow
    {"Graph", "Width1", WidthText, "2"},
    {"Graph", "Enable2", Flag, "1"},
    {"Graph", "Color2", Colour, "16776960"}, // cyan
    {"Graph", "Width2", WidthText, "2"},
    {"Graph", "Enable3", Flag, "1"},
    {"Graph", "Color3", Colour, "65280"}, // green
    {"Graph", "Width3", WidthText, "2"},
    {"Graph", "EnableGrid", Flag, "1"},
    {"Graph", "ColorGrid", Colour, "3289650"}, // red, green and blue 50 each
    {"Graph", "WidthGrid", WidthText, "2"},
    {"Graph", "BackgroundColor", Colour, "0"}, // black
    {"Form", "OnTop", Flag, "1"},
    {"Graph", "RefreshRate", Period, "1000"},
    {"Form", "Left", Placement, "100"},
    {"Form", "Top", Placement, "50"},
    {"Form", "Width", Placement, "6345"},
    {"Form", "Height", Placement, "3075"},
    {"Settings", "Left", Placement, nullptr},
    {"Settings", "Top", Placement, nullptr},
    {"Settings", "Width", Placement, nullptr},
    {"Settings", "Height", Placement, nullptr},
}};

// Rows 0 to 14, ending with RefreshRate; an option placed beyond them would be missing from
// optionKeys().
constexpr std::size_t kOptionCount = 15;
constexpr std::size_t kKeysPerSeries = 3;

// Three Series of three keys fill rows 0 to 8, so the names start at 9 and follow the table's
// order.
enum Row : std::size_t {
    EnableGrid = 9,
    ColorGrid,
    WidthGrid,
    BackgroundColor,
    OnTop,
    RefreshRate,
    FormLeft,
    FormTop,
    FormWidth,
    FormHeight,
    SettingsLeft,
    SettingsTop,
    SettingsWidth,
    SettingsHeight,
};
// Catches a row added on one side only (22 + 1 must be 23), but not two rows swapped.
static_assert(SettingsHeight + 1 == kKeys.size());

// Row of one of a Series' three keys (offset 0 shown, 1 colour, 2 width).
const SettingKey& seriesKey(int series, std::size_t offset) {
    // Series 2 with offset 1 gives 2 * 3 + 1 = 7, the Color3 row. Where Q_ASSERT is compiled out,
    // the clamp takes a Series of 5 as 2; the offset is not checked.
    Q_ASSERT(series >= 0 && series <= 2);
    const auto index = static_cast<std::size_t>(std::clamp(series, 0, 2));
    return kKeys[index * kKeysPerSeries + offset];
}

} // namespace

// The whole table, for the tests that check it (declared in their SettingKeyTable.h).
std::span<const SettingKey> allKeys() {
    return kKeys;
}
std::span<const SettingKey> optionKeys() {
    return std::span(kKeys).first(kOptionCount);
}

// Series count from 0, the stored names from 1: enable(0) is Enable1.
const SettingKey& enable(int series) {
    return seriesKey(series, 0);
}
const SettingKey& color(int series) {
    return seriesKey(series, 1);
}
const SettingKey& width(int series) {
    return seriesKey(series, 2);
}

const SettingKey& enableGrid() {
    return kKeys[EnableGrid];
}
const SettingKey& colorGrid() {
    return kKeys[ColorGrid];
}
const SettingKey& widthGrid() {
    return kKeys[WidthGrid];
}
const SettingKey& backgroundColor() {
    return kKeys[BackgroundColor];
}
const SettingKey& onTop() {
    return kKeys[OnTop];
}
const SettingKey& refreshRate() {
    return kKeys[RefreshRate];
}

const SettingKey& formLeft() {
    return kKeys[FormLeft];
}
const SettingKey& formTop() {
    return kKeys[FormTop];
}
const SettingKey& formWidth() {
    return kKeys[FormWidth];
}
const SettingKey& formHeight() {
    return kKeys[FormHeight];
}

// Has the same key name as formLeft(); only the section tells them apart.
const SettingKey& settingsLeft() {
    return kKeys[SettingsLeft];
}
const SettingKey& settingsTop() {
    return kKeys[SettingsTop];
}
const SettingKey& settingsWidth() {
    return kKeys[SettingsWidth];
}
const SettingKey& settingsHeight() {
    return kKeys[SettingsHeight];
}

} // namespace corvalo::keys
