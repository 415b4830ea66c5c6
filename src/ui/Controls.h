#pragma once

#include "ui/ColorValue.h"

#include <QString>

class QFont;
class QLabel;
class QWidget;

// Small helpers the windows share for building their controls at design places in twips.
namespace corvalo {

void placeAt(QWidget* widget, double left, double top);
void placeRect(QWidget* widget, double left, double top, double width, double height);

// A label sized to its text.
QLabel* makeLabel(QWidget* parent, const QString& text, const QFont& font);

void setTextColour(QWidget* widget, ColorValue colour);
void setBackground(QWidget* widget, ColorValue colour);

} // namespace corvalo
