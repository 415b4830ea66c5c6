#pragma once

namespace corvalo {

// How a key's value is turned into text and back (see ValueForms.h).
enum class ValueForm { Flag, Colour, WidthText, Period, Placement };

// One key of the settings store. `defaultText` is what a reader gets for a key that was never
// written, converted like a stored value; it is null for the keys that nothing reads.
struct SettingKey {
    const char* section;
    const char* key;
    ValueForm form;
    const char* defaultText;
};

// Every key the program reads or writes, each defined once. Readers and writers take section,
// key, form and default from here and from nowhere else.
namespace keys {

// Per trace; series 0 CPU, 1 physical memory, 2 virtual memory.
const SettingKey& enable(int series);
const SettingKey& color(int series);
const SettingKey& width(int series);

const SettingKey& enableGrid();
const SettingKey& colorGrid();
const SettingKey& widthGrid();
const SettingKey& backgroundColor();
const SettingKey& onTop();
const SettingKey& refreshRate();

// Main window's placement, in twips, outer frame.
const SettingKey& formLeft();
const SettingKey& formTop();
const SettingKey& formWidth();
const SettingKey& formHeight();

// Settings window's placement: written at its close, never read back.
const SettingKey& settingsLeft();
const SettingKey& settingsTop();
const SettingKey& settingsWidth();
const SettingKey& settingsHeight();

} // namespace keys
} // namespace corvalo
