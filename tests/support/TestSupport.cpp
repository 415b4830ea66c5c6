/*
 * Reads test files straight from disk and spells out the settings' key names by hand. Tests
 * compare these with what the program stored, so nothing here goes through SettingsStore or the
 * program's key table.
 */
#include "support/TestSupport.h"

#include <QFile>

namespace corvalo::test {

QString fixturePath(const QString& relative) {
    return QStringLiteral(CORVALO_FIXTURES "/") + relative;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file that cannot be opened gives an empty map, the same as an empty file.
QMap<QString, QString> settingsOnDisk(const QString& path) {
    QMap<QString, QString> found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    QString section;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Holds for the lines that follow, up to the next header.
            section = line.mid(1, line.size() - 2);
        } else if (const auto equals = line.indexOf(u'='); equals > 0) {
            QString value = line.mid(equals + 1).trimmed();
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            // Under [Graph], the line Width1 = "3" is stored as Graph/Width1 with the text 3; a
            // key met twice keeps its last value.
            found.insert(section + u'/' + line.left(equals).trimmed(), value);
        }
    }
    return found;
}

QStringList optionKeyNames() {
    return {"Graph/Enable1",         "Graph/Color1",     "Graph/Width1",     "Graph/Enable2",
            "Graph/Color2",          "Graph/Width2",     "Graph/Enable3",    "Graph/Color3",
            "Graph/Width3",          "Graph/EnableGrid", "Graph/ColorGrid",  "Graph/WidthGrid",
            "Graph/BackgroundColor", "Form/OnTop",       "Graph/RefreshRate"};
}

QStringList formPlacementKeyNames() {
    return {"Form/Left", "Form/Top", "Form/Width", "Form/Height"};
}

QStringList settingsPlacementKeyNames() {
    return {"Settings/Left", "Settings/Top", "Settings/Width", "Settings/Height"};
}

} // namespace corvalo::test
