#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <array>

class QLabel;

namespace corvalo {

// Registers the compiled-in pictures. They live in a static library, whose resources are not
// registered by themselves; every program that shows a window calls this once first.
void initResources();

// The sizes the program icon is drawn at, each on its own (":/pictures/icon-<size>.png"). The
// desktop's icon theme gets the same pictures.
inline constexpr std::array kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// The program icon with every drawn size, for the windows' title bars and task bars.
QIcon programIcon();

// The picture ":/pictures/<name>.png" as a screen of `devicePixelRatio` should show it, always
// at the logical size of that picture, so that nothing around it moves: the picture itself at
// a ratio of 1 or less; above, the picture drawn at twice the size (<name>@2x.png) when there
// is one, smoothly scaled to the ratio unless that is 2; else the picture itself, for Qt to
// scale. Qt does not look for the larger picture by itself when a pixmap is loaded by name.
// Null when there is no such picture.
QPixmap pictureFor(const QString& name, qreal devicePixelRatio);

// Shows pictureFor(name) on `label` at the label's device pixel ratio, and again at the new
// ratio whenever the label is painted on a screen of another ratio.
void showPicture(QLabel* label, const QString& name);

} // namespace corvalo
