#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace corvalo {

// The folders the program's own translations are looked for in, first match wins: the share
// folder beside the installed program (where a translator can drop a newer file), then the
// copies compiled into the program, which the build tree, the tests and a moved install find
// without a path.
QStringList translationFolders(const QString& applicationDir);

// Loads the program's own translation for `locale` from the first folder that has one, without
// installing it: what runs before the application object exists asks it directly.
bool loadOwnTranslation(QTranslator& translator, const QLocale& locale,
                        const QString& applicationDir);

// The program's and Qt's translations for `locale`, installed into the running application for
// as long as this object lives. A language without a translation keeps the English texts.
class Translations {
public:
    explicit Translations(const QLocale& locale, const QString& applicationDir = {});
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    bool ownLoaded() const { return ownLoaded_; }
    bool qtLoaded() const { return qtLoaded_; }

private:
    QTranslator own_;
    QTranslator qt_;
    bool ownLoaded_ = false;
    bool qtLoaded_ = false;
};

} // namespace corvalo
