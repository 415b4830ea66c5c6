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

// The sizes the windows' icon comes in. Window managers and task bars ask for at most about
// 64 pixels, and every size given to a window is also handed to the X server, pixel by pixel:
// the 256-pixel one alone would cost 256 KB in both. The larger ones are for the icon theme.
inline constexpr std::array kWindowIconSizes{16, 22, 24, 32, 48, 64};

// The program icon for the windows' title bars and task bars, made once and shared, so that its
// pictures are held once however many windows show it.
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
