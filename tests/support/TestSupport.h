#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace corvalo::test {

// Absolute path of a file below tests/fixtures.
QString fixturePath(const QString& relative);

// A file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

// The settings file as it is on disk: "Section/Key" to the value's text, blanks around it and
// the quotes around a quoted value taken off. Read by hand, so that a test sees the file and
// not what a store keeps in memory.
QMap<QString, QString> settingsOnDisk(const QString& path);

// "Section/Key" names, written out here rather than taken from the program's key table, so
// that a test checks the table too.
// The fifteen display options, in the order they are saved.
QStringList optionKeyNames();
QStringList formPlacementKeyNames();     // Left, Top, Width, Height
QStringList settingsPlacementKeyNames(); // Left, Top, Width, Height

} // namespace corvalo::test
