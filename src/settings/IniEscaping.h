#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The escapes of the INI files that QSettings reads and writes (QSettings::IniFormat), so that a
// file either side wrote reads the same on the other. Qt's rules, including their corners (a
// backslash-newline continues a value, an unquoted comma makes a list, a trailing blank is
// dropped unless quoted), are followed exactly: a file that Qt reads one way must not read
// another way here.
namespace corvalo::ini {

// A section or key name as it stands in the file ("My%20Key", "a\b"), decoded: %XX and %UXXXX
// escapes, and '\' for '/'.
QString decodeName(QByteArrayView raw);
// The other way: letters, digits, '_', '-' and '.' stay, '/' becomes '\', the rest is escaped.
QByteArray encodeName(QStringView name);

// The text of a value as it stands after the '=' (up to the end of its entry), as QSettings
// reads it. A list ("1, 2") reads as its items joined by ", ". nullopt where QSettings reads
// something that is not text: "@Invalid()", "@Rect(1 2 3 4)", "@Variant(...)", a list holding
// such an item.
std::optional<QString> decodeValue(QByteArrayView raw);
// The bytes that QSettings reads back as `text`, the way it writes a string itself: escapes
// for control characters, backslash and quote, quotes around a text with ';', ',' or '=' or
// with a blank at either end, a leading '@' doubled. Half of a surrogate pair, which has no
// UTF-8 form, is written as its escape ("\xd800"), which Qt reads back as it was (Qt itself
// would write it as nothing or as U+FFFD).
QByteArray encodeValue(const QString& text);

} // namespace corvalo::ini
