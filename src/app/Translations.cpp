/*
 * Loads the texts for one locale, the program's from the first folder that has them and Qt's from
 * Qt's own folder, and keeps them installed for an object's lifetime.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace corvalo {

QStringList translationFolders(const QString& applicationDir) {
    QStringList folders;
    // "/usr/bin" gives "/usr/share/corvalo/translations"; an empty folder would give
    // "/share/corvalo/translations", at the root of the file system.
    if (!applicationDir.isEmpty())
        folders << QDir::cleanPath(applicationDir +
                                   QStringLiteral("/../share/corvalo/translations"));
    folders << QStringLiteral(":/translations");
    return folders;
}

Translations::Translations(const QLocale& locale, const QString& applicationDir) {
    for (const QString& folder : translationFolders(applicationDir)) {
        if (own_.load(locale, QStringLiteral("corvalo"), QStringLiteral("_"), folder)) {
            ownLoaded_ = QCoreApplication::installTranslator(&own_);
            break;
        }
    }
    // Qt's own dialogs (the colour dialog) and the command-line parser's words.
    if (qt_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qtLoaded_ = QCoreApplication::installTranslator(&qt_);
}

Translations::~Translations() {
    // Each flag holds what installTranslator() returned, so only a translator the application
    // accepted is taken out again.
    if (qtLoaded_)
        QCoreApplication::removeTranslator(&qt_);
    if (ownLoaded_)
        QCoreApplication::removeTranslator(&own_);
}

} // namespace corvalo
