#pragma once

#include <QPalette>

// The look of every window: Qt's Fusion style, on light colours whatever the desktop's are.
namespace corvalo {

// Fusion's own palette, the light one Qt gives an application on a desktop without a theme of
// its own, with every role set.
QPalette lightPalette();

// Whether a palette shows dark text on light ground, in its windows and its text boxes.
bool readsAsLight(const QPalette& palette);

// Gives the whole application, dialogs and tool tips included, the Fusion style (unless the user
// named a style of their own) and, where the desktop's palette is dark, that light palette: the
// windows' fixed colours (blue figures, the plot, the help page's callouts) are chosen for light
// controls and stay readable only on them. The colour dialog is Qt's own for the same reason.
// Needs the QApplication.
void useLightLook(bool userNamedStyle = false);

} // namespace corvalo
