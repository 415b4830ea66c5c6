#pragma once

#include <QLocale>

namespace corvalo {

// The one locale every figure of the program is written in, and whose language the texts follow:
// the user's, as Qt's default locale holds it (tests set another with QLocale::setDefault).
// Figures never mix two digit systems or two separators.
inline QLocale programLocale() {
    return QLocale();
}

} // namespace corvalo
