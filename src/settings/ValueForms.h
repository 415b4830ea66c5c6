#pragma once

#include "settings/SettingsKeys.h"
#include "ui/ProgramLocale.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// Conversions between the store's texts and the values they stand for. Numbers are read as
// decimal text with '.' as the separator whatever the locale, so a settings file means the
// same on every machine. Every reader returns nullopt for text it cannot accept; the caller
// then falls back to the key's default.
namespace corvalo {

inline constexpr std::uint32_t kMaxColourValue = 0x00FFFFFF;
inline constexpr int kMinRefreshPeriod = 10;
inline constexpr int kMaxRefreshPeriod = 3000;

// Widest line the program draws, in pixels. The spinner offers 1 to 5; a width typed or stored
// beyond this is drawn at this. At the plot's design height of about 137 px, 20 px already
// buries the grid and the neighbouring traces, and every tick repaints 300 segments with this
// pen, so nothing wider is of use.
inline constexpr int kMaxLineWidth = 20;
// The widest line a width spinner's arrows give; they cycle from 1 to this.
inline constexpr int kSpinnerMaxWidth = 5;

// A decimal number ("  -12.5 ", "1e3"), rounded to the nearest integer, ties to even.
// nullopt for anything else (empty, letters, "inf", "0x10") and for magnitudes beyond 10^15,
// which no key accepts.
std::optional<std::int64_t> roundedInteger(QStringView text);

std::optional<int> flagFromText(QStringView text);             // 0 or 1
std::optional<std::uint32_t> colourFromText(QStringView text); // ColorValue 0..0xFFFFFF
std::optional<int> periodFromText(QStringView text);           // milliseconds 10..3000
std::optional<float> placementFromText(QStringView text);      // a finite float, twips

// The width box's text as a line width: a whole number (rounded, ties to even) from 1 up,
// capped at kMaxLineWidth. nullopt for text that is no width (empty while the user retypes,
// letters, 0, negative, beyond 16 bits); the caller keeps the last good width.
std::optional<int> lineWidthFromText(QStringView text);

// True when `text` reads as a value of `form`.
bool isValidText(ValueForm form, QStringView text);

QString flagToText(bool ticked);            // "1" or "0"
QString colourToText(std::uint32_t colour); // decimal, as a signed 32-bit number
QString periodToText(int milliseconds);     // decimal
// What the refresh-rate slider tells while it moves: "976 ms".
QString periodTipText(int milliseconds, const QLocale& locale = programLocale());
// A whole number as plain digits ("6345", "-120"), otherwise the shortest decimal that reads
// back as the same float ("12.5"). Empty for infinities and NaN, which are no placement.
QString placementToText(float twips);

} // namespace corvalo
