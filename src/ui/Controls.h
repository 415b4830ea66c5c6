#pragma once

#include "ui/ColorValue.h"

#include <QAccessible>
#include <QString>
#include <Qt>

class QAbstractButton;
class QFont;
class QLabel;
class QWidget;

// Small helpers the windows share for building their controls at design places in twips.
namespace corvalo {

void placeAt(QWidget* widget, double left, double top);
void placeRect(QWidget* widget, double left, double top, double width, double height);

// A label sized to its text, which it shows as plain text: markup in a figure or a name from
// outside the program is never rendered.
QLabel* makeLabel(QWidget* parent, const QString& text, const QFont& font);

// A tooltip that shows `text` as it is, also where it looks like markup, which a tooltip
// would otherwise render ("<b>x</b>", "<img src=...>").
QString plainToolTip(const QString& text);

void setTextColour(QWidget* widget, ColorValue colour);
void setBackground(QWidget* widget, ColorValue colour);

// Gives a top-level window the role a screen reader announces it by (QAccessible::Window for a
// main window, QAccessible::Dialog for one beside it), where a plain widget would read as a
// mere filler. An interface Qt made for the window before is replaced.
void setAccessibleRole(QWidget* window, QAccessible::Role role);

// Keeps a window, and every control in it that does not say otherwise, laid out left to right
// under a right-to-left language or -reverse. The windows place their controls at fixed
// positions from the left; mirroring the controls' insides only (a slider's scale, a check
// box's indicator, a group's title) would set them at odds with those positions and with the
// labels beside them. Texts keep their own direction inside their controls.
void keepLeftToRight(QWidget* window);

// Whether a key press is Enter or Return, without modifiers other than the keypad's.
bool isEnterKey(int key, Qt::KeyboardModifiers modifiers);

// Lets Enter and Return press the button while it has the focus, as Space does. Desktop users
// expect it of every push button; Qt does it only for buttons inside a QDialog.
void pressOnEnter(QAbstractButton* button);

} // namespace corvalo
