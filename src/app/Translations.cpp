/*
 * Finds the translation for a locale and keeps it and Qt's own installed while a Translations
 * object lives; the constructor loads through the same folder search that callers can use alone.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace corvalo {

QStringList translationFolders(const QString& applicationDir) {
    QStringList folders;
    // From /usr/bin this gives /usr/share/corvalo/translations; an empty folder would give a path
    // from the file system's root.
    if (!applicationDir.isEmpty())
        folders << QDir::cleanPath(applicationDir +
                                   QStringLiteral("/../share/corvalo/translations"));
    folders << QStringLiteral(":/translations");
    return folders;
}

bool loadOwnTranslation(QTranslator& translator, const QLocale& locale,
                        const QString& applicationDir) {
    // Each folder is tried for all the locale's languages before the next, so folder order
    // outranks language order.
    for (const QString& folder : translationFolders(applicationDir))
        if (translator.load(locale, QStringLiteral("corvalo"), QStringLiteral("_"), folder))
            return true;
    return false;
}

Translations::Translations(const QLocale& locale, const QString& applicationDir) {
    // Set only if installing succeeds too, so the destructor removes just what was installed.
    if (loadOwnTranslation(own_, locale, applicationDir))
        ownLoaded_ = QCoreApplication::installTranslator(&own_);
    // Qt's own dialogs (the colour dialog) and the command-line parser's words.
    if (qt_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qtLoaded_ = QCoreApplication::installTranslator(&qt_);
}

Translations::~Translations() {
    if (qtLoaded_)
        QCoreApplication::removeTranslator(&qt_);
    if (ownLoaded_)
        QCoreApplication::removeTranslator(&own_);
}

} // namespace corvalo
