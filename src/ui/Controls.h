#pragma once

#include "ui/ColorValue.h"

#include <QString>

class QFont;
class QSize;
class QLabel;
class QWidget;

// Small helpers the windows share for building their controls at design places in twips.
namespace corvalo {

void placeAt(QWidget* widget, double left, double top);
void placeRect(QWidget* widget, double left, double top, double width, double height);

// A label sized to its text.
QLabel* makeLabel(QWidget* parent, const QString& text, const QFont& font);

// The frame the window system adds around a window's client area, in pixels. Until a window is
// framed its frame is unknown; it will most likely get one like `framedLike`'s.
QSize expectedFrameExtra(const QWidget& window, const QWidget& framedLike);

// Gives a window an outer size in twips; `fixed` also keeps the user from resizing it.
void setOuterSize(QWidget& window, double width, double height, bool fixed,
                  const QWidget& framedLike);

void setTextColour(QWidget* widget, ColorValue colour);
void setBackground(QWidget* widget, ColorValue colour);

} // namespace corvalo
